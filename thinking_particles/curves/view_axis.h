#pragma once

namespace ZORUtils {

struct ValueRange {
    float min = 0.0f;
    float max = 0.0f;
};

/// One axis of a diagram's view. It maps values to view coordinates, which run from 0 at the left or
/// bottom edge to 1 at the opposite one. Both conversions always give finite numbers.
struct ViewAxis {
    /// The value at coordinate 0 and the span up to coordinate 1; in decades on a logarithmic axis.
    float origin = 0.0f;
    float scale = 1.0f;
    bool logarithmic = false;

    float valueAt(float coordinate) const;
    float coordinateOf(float value) const;

    ValueRange range() const;
    /// A range that cannot be shown gives origin 0 and scale 1.
    void setRange(ValueRange shown);
    /// Shows `extent`, widened when it is too narrow to work in.
    void fit(ValueRange extent);

    /// Multiplies the span by `factor` and keeps the value at coordinate `pivot` in place. Does nothing
    /// when the span would grow or shrink beyond what floats can resolve.
    void zoom(float factor, float pivot);
    /// Moves the view by a share of its span. Does nothing when an edge would leave the floats.
    void pan(float share);
    /// Brings the view within `limits`; true when that changed it. A logarithmic axis has no lower limit.
    bool confine(ValueRange limits);

    /// Whether both edges and the scale are finite, and the scale is not 0.
    bool isUsable() const;

    friend bool operator==(const ViewAxis&, const ViewAxis&) = default;

private:
    void place(float newOrigin, float newScale);
};

} // namespace ZORUtils
