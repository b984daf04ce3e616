/*
 * Checks Transform against geometric identities on random maps, and the scalar conversions against
 * NaN, infinities and values beyond int.
 */
#include "tests/support/near.h"
#include "tests/support/random.h"

using test::isNear;

namespace {

// Factors from 0.5 to 3 keep the map invertible, and unequal ones tell normals from plain vectors.
Transform skewedMap(test::Random& random) {
    return Transform::scaling(random.point(0.5f, 3.0f))
        .then(Transform::rotation(random.direction(), random.uniform(0.0f, 6.0f)))
        .then(Transform::translation(random.point(-5.0f, 5.0f)));
}

} // namespace

TEST(Transform, ComposesInReadingOrder) {
    // (1, 0, 3) first moves to (2, 0, 3), then turns to (0, 2, 3); the other order would give (1,
    // 1, 3).
    const Transform map = Transform::translation({1, 0, 0}).then(Transform::rotation({0, 0, 1}, pi / 2));
    EXPECT_TRUE(isNear(map.transformPoint({1, 0, 3}), Vector(0, 2, 3), 1e-6f));
}

TEST(Transform, InverseUndoesTheMapAndNormalsStayPerpendicular) {
    test::Random random;
    for (int trial = 0; trial < 50; ++trial) {
        const Transform map = skewedMap(random);
        const Vector p = random.point(-2.0f, 2.0f);
        EXPECT_TRUE(isNear(map.inverse().transformPoint(map.transformPoint(p)), p, 1e-4f));

        const Vector normal = random.direction();
        // The cross product lies in the plane that the normal belongs to.
        EXPECT_NEAR(dot(map.transformNormal(normal), map.transformVector(cross(normal, p))), 0.0f, 1e-4f);
    }
    // A flattened axis has no inverse, so the result is a default Transform.
    EXPECT_EQ(Transform::scaling({1, 0, 1}).inverse(), Transform{});
}

TEST(Scalar, ConversionsToIndicesSurviveAnyFloat) {
    EXPECT_EQ(clampOrLow(NAN, 2.0f, 5.0f), 2.0f);
    EXPECT_EQ(clampOrLow(INFINITY, 2.0f, 5.0f), 5.0f);
    EXPECT_EQ(saturateToInt(NAN), 0);
    EXPECT_EQ(saturateToInt(-1e30), INT32_MIN);
    EXPECT_EQ(saturateToInt(1e30), INT32_MAX);
    EXPECT_EQ(saturateToInt(-2.9), -2);
}
