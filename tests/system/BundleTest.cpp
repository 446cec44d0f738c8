/*
 * Reads the identifier and a property of the built application bundle, and expects an empty
 * identifier for a missing path.
 */
#include "system/Bundle.h"

#include "harness/Testing.h"

namespace velmora {
namespace {

TEST(Bundle, TheBuildLaysOutAnAccessoryApplication) {
    const Bundle bundle(VELMORA_BUNDLE);
    EXPECT_EQ(bundle.identifier(), "app.velmora.Velmora");
    EXPECT_EQ(bundle.info("LSUIElement").asBool(), true);
    EXPECT_EQ(Bundle("/no/such/bundle").identifier(), "");
}

} // namespace
} // namespace velmora
