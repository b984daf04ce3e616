#pragma once

#include "platform/host/mesh.h"
#include "platform/host/shade_context.h"

/// Lets a texture map be evaluated at any point of a grid, far from any surface. The caller fills in the
/// fields and hands it to `Texmap::EvalColor`. Its own space is the world.
class TextureSampler : public ShadeContext {
public:
    LightDesc* Light(int index) const override;
    Ticks CurTime() const override { return time; }
    int NodeID() const override;
    INode* Node() const override { return node; }
    Object* GetEvalObject() const override { return evalObject; }

    Point3 Normal() const override { return normal; }
    void SetNormal(const Point3& newNormal) override { normal = newNormal; }
    Point3 V() const override { return view; }
    void SetView(const Point3& newView) override { view = newView; }

    Point3 P() const override;
    Point3 PObj() const override;
    /// 0 along an axis on which the box is flat.
    Point3 PObjRelBox() const override;
    Point3 UVW(int channel) const override;

    Point3 PointTo(const Point3& p, RefFrame frame) const override;
    Point3 PointFrom(const Point3& p, RefFrame frame) const override;
    Point3 VectorTo(const Point3& v, RefFrame frame) const override;
    Point3 VectorFrom(const Point3& v, RefFrame frame) const override;

    /// Says how `point` reaches the world and the object's space.
    void setTransforms(const Matrix3& pointToWorld, const Matrix3& pointToObject);

    /// The texture coordinates; with a mesh and a face, the weights of the face's corners.
    Point3 uvw{};
    /// In the grid's space.
    Point3 point{};
    bool hasWorldTransform = false;
    bool hasObjectTransform = false;
    Matrix3 worldTransform{};
    Matrix3 objectTransform{};
    /// In the grid's space.
    Box3 box{};
    Ticks time = 0;
    INode* node = nullptr;
    Object* evalObject = nullptr;
    /// Answers for lights and for conversions between spaces, when set.
    const ShadeContext* parent = nullptr;
    Point3 normal{};
    Point3 view{};
    const Mesh* mesh = nullptr;
    int faceIndex = -1;
};
