#pragma once

class INode;
class VolumeShader;

/// Gives the shader the node's part in GI and caustics, from its render settings and its user properties.
/// Without a node the shader takes part in everything.
void applyGIProperties(VolumeShader& shader, INode* node);
