#pragma once

#include "platform/host/interface_server.h"
#include "platform/host/renderer.h"

#include <cstdio>

class INode;
class LightDesc;
class Object;
class Texmap;

enum class ShadeMode : int32_t { normal = 0, shadow = 1 };
enum class ViewProjection : int32_t { perspective = 0, parallel = 1 };
/// The spaces that a context converts its own points and vectors to and from.
enum class RefFrame : int32_t { camera = 0, world = 1, object = 2 };

struct ScreenPixel {
    int32_t x, y;
};

/// What shading a point leaves behind.
struct ShadeOutput {
    Color color{};
    Color transparency{};
    int32_t gBufferId = 0;
};

/// Describes the point being shaded to materials, maps, lights and atmospheric effects. Operations that
/// are not pure answer as for a point with no surface, no camera and no extent.
class ShadeContext : public InterfaceServer {
public:
    virtual ClassId ClassID() const { return {}; }
    virtual bool InMtlEditor() const { return false; }
    virtual bool Antialias() const { return false; }
    virtual ViewProjection ProjType() const { return ViewProjection::parallel; }
    virtual LightDesc* Light(int /*index*/) const { return nullptr; }
    virtual Ticks CurTime() const = 0;
    virtual int NodeID() const { return -1; }
    virtual INode* Node() const { return nullptr; }
    virtual Object* GetEvalObject() const { return nullptr; }
    virtual Point3 BarycentricCoords() const { return {}; }
    virtual int FaceNumber() const { return 0; }

    virtual Point3 Normal() const = 0;
    virtual void SetNormal(const Point3&) {}
    virtual Point3 OrigNormal() const { return Normal(); }
    virtual Point3 GNormal() const { return Normal(); }
    virtual float Curve() const { return 0.0f; }
    /// The direction of the ray.
    virtual Point3 V() const = 0;
    virtual void SetView(const Point3&) {}
    virtual Point3 OrigView() const { return V(); }
    virtual Point3 ReflectVector() const { return {0, 0, 1}; }
    virtual Point3 RefractVector(float /*ior*/) const { return {0, 0, 1}; }
    virtual void SetIOR(float) {}
    virtual float GetIOR() const { return 1.0f; }

    virtual Point3 CamPos() const { return {}; }
    /// The point, in the context's own space.
    virtual Point3 P() const = 0;
    virtual void DP(Point3& /*dpdx*/, Point3& /*dpdy*/) const {}
    virtual Point3 DP() const { return {}; }
    virtual Point3 PObj() const { return PointTo(P(), RefFrame::object); }
    virtual Point3 DPObj() const { return {}; }
    virtual Box3 ObjectBox() const { return {Point3(0.0f), Point3(1.0f)}; }
    /// The point's place in the object's box, from -1 to 1.
    virtual Point3 PObjRelBox() const { return {}; }
    virtual Point3 DPObjRelBox() const { return {}; }
    virtual void ScreenUV(Point2& uv, Point2& duv) const { uv = duv = {}; }
    virtual ScreenPixel ScreenCoord() const { return {}; }
    virtual Point2 SurfacePtScreen() const { return {}; }

    virtual Point3 UVW(int /*channel*/) const { return {}; }
    virtual Point3 DUVW(int /*channel*/) const { return {}; }
    virtual void DPdUVW(Point3 (&derivatives)[3], int /*channel*/) const {
        for (Point3& derivative : derivatives) derivative = {};
    }
    virtual int BumpBasisVectors(Point3 (&/*basis*/)[2], int /*axis*/, int /*channel*/) const { return 0; }
    virtual bool IsSuperSampleOn() const { return false; }
    virtual bool IsTextureSuperSampleOn() const { return false; }
    virtual int GetNSuperSample() const { return 0; }
    virtual float GetSampleSizeScale() const { return 1.0f; }
    virtual Point3 UVWNormal(int /*channel*/) const { return {0, 0, 1}; }
    virtual float RayDiam() const { return length(DP()); }
    virtual float RayConeAngle() const { return 0.0f; }

    virtual AColor EvalEnvironMap(Texmap*, const Point3& /*view*/) { return {Color{}, 1.0f}; }
    virtual void GetBGColor(Color& /*color*/, Color& /*transparency*/) const {}
    virtual float CamNearRange() const { return 0.0f; }
    virtual float CamFarRange() const { return 0.0f; }

    virtual Point3 PointTo(const Point3& point, RefFrame frame) const = 0;
    virtual Point3 PointFrom(const Point3& point, RefFrame frame) const = 0;
    virtual Point3 VectorTo(const Point3& vector, RefFrame frame) const = 0;
    virtual Point3 VectorFrom(const Point3& vector, RefFrame frame) const = 0;
    virtual Point3 VectorToNoScale(const Point3& vector, RefFrame frame) const;
    virtual Point3 VectorFromNoScale(const Point3& vector, RefFrame frame) const;

    virtual void SetGBufferID(int32_t id) { out.gBufferId = id; }
    virtual FILE* DebugFile() const { return nullptr; }
    virtual AColor EvalGlobalEnvironMap(const Point3& /*direction*/) { return {}; }

    // A context may remember the values of maps; GetCache answers whether it has one.
    virtual bool GetCache(Texmap*, AColor&) { return false; }
    virtual bool GetCache(Texmap*, float&) { return false; }
    virtual bool GetCache(Texmap*, Point3&) { return false; }
    virtual void PutCache(Texmap*, const AColor&) {}
    virtual void PutCache(Texmap*, float) {}
    virtual void PutCache(Texmap*, const Point3&) {}
    virtual void TossCache(Texmap*) {}
    virtual intptr_t Execute(int /*command*/, uintptr_t /*argument*/) { return 0; }

    /// Both ask the renderer of `globalContext`.
    virtual int renderElementCount() const;
    virtual RenderElement* renderElement(int index) const;
    /// The sum of the diffuse light that the context's lights shed on the point.
    virtual Color DiffuseIllum();

    ShadeMode mode = ShadeMode::normal;
    bool doMaps = true;
    bool filterMaps = true;
    bool shadows = true;
    int32_t materialNumber = 0;
    int32_t lightCount = 0;
    int32_t rayLevel = 0;
    /// The light whose shadow is being traced through the atmosphere, or null.
    LightDesc* atmosSkipLight = nullptr;
    RenderGlobalContext* globalContext = nullptr;
    ShadeOutput out;
};
