/*
 * Builds rotations, maps boxes and inverts affine maps, each held as three axis images and an
 * offset.
 */
#include "foundation/ruxutils/math/transform.h"

namespace RuxUtils {

Transform Transform::rotation(const Vector& pole, float angle) {
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    Transform turn = identity();
    // Rodrigues' formula turns each unit axis. About z by a quarter turn, x becomes y.
    for (Vector& v : turn.axis)
        v = v * cosine + cross(pole, v) * sine + pole * (dot(pole, v) * (1.0f - cosine));
    return turn;
}

Box Transform::transformBox(const Box& box) const {
    Box mapped = Box::empty();
    // A turn can make any corner the outermost one, so all eight count.
    for (int corner = 0; corner < 8; ++corner) mapped.grow(transformPoint(box.corner(corner)));
    return mapped;
}

Transform Transform::inverse() const {
    // In double, where the determinant of a very small or very large scale neither vanishes nor overflows.
    double cofactors[3][3];
    for (int i = 0; i < 3; ++i) {
        const Vector& a = axis[(i + 1) % 3];
        const Vector& b = axis[(i + 2) % 3];
        for (int j = 0; j < 3; ++j)
            cofactors[i][j] =
                double{a[(j + 1) % 3]} * b[(j + 2) % 3] - double{a[(j + 2) % 3]} * b[(j + 1) % 3];
    }
    const double det =
        axis[0].x * cofactors[0][0] + axis[0].y * cofactors[0][1] + axis[0].z * cofactors[0][2];
    // Only a determinant of exactly zero gives the all-zero map.
    if (det == 0.0) return {};

    Transform inverted;
    // The swapped indices transpose the cofactors. Scaling by 2 has cofactors 4 and determinant 8,
    // giving 0.5.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) inverted.axis[j][i] = static_cast<float>(cofactors[i][j] / det);
    // Needs the finished inverse axes.
    inverted.offset = -inverted.transformVector(offset);
    return inverted;
}

} // namespace RuxUtils
