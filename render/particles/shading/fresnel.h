#pragma once

#include "foundation/zorutils/vocabulary.h"

/// How a smooth wall divides unpolarised light.
struct Fresnel {
    /// `index` is the index of refraction behind the wall over that in front of it.
    static Fresnel at(float cosIncident, float index) {
        const float sinSqr = (1.0f - sqr(cosIncident)) / sqr(index);
        if (!(sinSqr < 1.0f)) return {};
        const float cosine = std::sqrt(1.0f - sinSqr);
        const float across = (cosine - index * cosIncident) / (index * cosIncident + cosine);
        const float along = (cosIncident - index * cosine) / (index * cosine + cosIncident);
        return {(sqr(across) + sqr(along)) * 0.5f, cosine, sinSqr};
    }

    bool reflectsTotally() const { return sinSqrRefracted >= 1.0f; }

    float reflectance = 1.0f;
    float cosRefracted = 0.0f;
    float sinSqrRefracted = 1.0f;
};
