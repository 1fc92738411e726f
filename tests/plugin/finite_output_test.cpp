// Whatever reaches the player, the host gets only finite samples: a NaN or
// 3e38 at a host's output can silence a whole mix bus or hurt ears and
// speakers.
#include "tests/plugin/plugin_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mokan_test;

TEST(FiniteOutput, NonFiniteOrOverflowingVoicesAreWrittenAsSilence)
{
  PlayerRig rig;
  auto riser = MakeRiser(400, 300, 10, 0.25f, 0);
  riser->left[10] = std::numeric_limits<float>::quiet_NaN();
  riser->right[11] = std::numeric_limits<float>::infinity();
  riser->left[12] = -std::numeric_limits<float>::infinity();
  // Finite, but the riser and the hit together overflow a float.
  riser->left[300] = riser->right[300] = 3e38f;
  auto hit = MakeHit(200, 3e38f);
  rig.Load(riser, hit);
  rig.NoteOn(0);

  const std::vector<std::vector<double>> out = rig.host.Render(600);
  for (int channel = 0; channel < 2; ++channel)
  {
    for (size_t i = 0; i < out[static_cast<size_t>(channel)].size(); ++i)
      ASSERT_TRUE(std::isfinite(out[static_cast<size_t>(channel)][i])) << "channel " << channel << ", frame " << i;
  }
  EXPECT_EQ(out[0][10], 0.0);
  EXPECT_EQ(out[1][11], 0.0);
  EXPECT_EQ(out[0][12], 0.0);
  EXPECT_NE(out[0][13], 0.0) << "the samples around them still play";
}
