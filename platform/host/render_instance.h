/*
 * Declares a stateless interface whose queries a concrete instance must all implement; callers
 * address geometry by face, corner or vertex index, and get results by value or in their own
 * arrays.
 */
#pragma once

#include "platform/host/heap_operators.h"
#include "platform/host/types.h"

// Only pointers and references to these types appear below, so code that looks inside one must
// include its header itself.
class INode;
class LightDesc;
class Material;
class Object;
class ObjLightDesc;

/// One node's object in a render, as materials and lights see it.
class RenderInstance : public MaxHeapOperators {
public:
    virtual ~RenderInstance() = default;

    virtual RenderInstance* Next() const = 0;
    virtual Interval meshValidity() const = 0;
    virtual int NumLights() const = 0;
    virtual LightDesc* Light(int index) const = 0;
    virtual bool CastsShadowsFrom(const ObjLightDesc& light) const = 0;
    virtual INode* GetINode() const = 0;
    virtual Object* GetEvalObject() const = 0;
    virtual uint32_t MtlRequirements(int material, int face) const = 0;

    virtual Point3 faceNormal(int face) const = 0;
    virtual Point3 faceVertexNormal(int face, int corner) const = 0;
    // The reference to an array fixes its length at three, one entry per corner, so a buffer of
    // another size does not compile.
    virtual void faceVertexNormals(int face, Point3 (&normals)[3]) const = 0;
    virtual Point3 cameraVertex(int vertex) const = 0;
    virtual void objectVertices(int face, Point3 (&corners)[3]) const = 0;
    virtual void cameraVertices(int face, Point3 (&corners)[3]) const = 0;

    virtual intptr_t Execute(int command, uintptr_t argument) = 0;
    virtual Material* GetMtl(int face) const = 0;
};
