#pragma once

#include "platform/renderer/render_channels.h"
#include "volume/lighting/illuminator.h"

/// The renderer's channel for each `OutputChannel` up to `objectColor`. The later ones have none.
inline constexpr RuxUtils::EnumArray<OutputChannel, RuxUtils::ChannelId, 12> renderChannelOf{{
    RuxUtils::ChannelId::lighting,
    RuxUtils::ChannelId::totalLighting,
    RuxUtils::ChannelId::rawLighting,
    RuxUtils::ChannelId::rawTotalLighting,
    RuxUtils::ChannelId::shadow,
    RuxUtils::ChannelId::rawShadow,
    RuxUtils::ChannelId::gi,
    RuxUtils::ChannelId::rawGI,
    RuxUtils::ChannelId::diffuse,
    RuxUtils::ChannelId::selfIllumination,
    RuxUtils::ChannelId::velocity,
    RuxUtils::ChannelId::objectColor,
}};
