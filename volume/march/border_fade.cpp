/*
 * Thins a volume towards the faces of its grid, by a factor that scales optical depth rather than
 * opacity.
 */
#include "volume/fast_math.h"
#include "volume/march/step_rules.h"

float VolumeShader::getBorderFade(const Vector& gridPoint, float time) const {
    if (!(params.borderFade > 0.0f)) return 1.0f;
    const float depth = params.borderFade * getScaleAtTime(time);
    const Vector lastCell = resolution.toVector() - Vector(1.0f);
    // The distance in cells to the nearest face, 0 outside the grid.
    const float inset = std::max(0.0f, minComponent(minEach(gridPoint, lastCell - gridPoint)));
    return inset < depth ? inset / depth : 1.0f;
}

Color fadeOpacity(Color opacity, float fade) {
    const Color clear = transparencyOf(opacity);
    // Raises the transparency to the power `fade`: opacity 0.75 at fade 0.5 becomes 1 - 0.25 ^ 0.5
    // = 0.5.
    Float4 depth = fastLog4({clear.r, clear.g, clear.b, clear.b});
    for (float& lane : depth) lane *= fade;
    const Float4 faded = fastExp4(depth);

    Color result;
    // A fully opaque channel has no finite logarithm, so it stays opaque at any fade.
    for (int channel = 0; channel < 3; ++channel)
        result[channel] = clear[channel] > 0.0f ? 1.0f - faded[channel] : 1.0f;
    return result;
}
