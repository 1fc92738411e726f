/*
 * Tests iplug::IPlugProcessor's defaults before a host sets them, its limits on channel
 * connections and sample rate, and ParseChannelIO. ParseChannelIO reads an "in-out" text such as
 * "0-2" into input and output channel counts.
 */
#include "framework/core/IPlugProcessor.h"

#include <gtest/gtest.h>

using namespace iplug;

TEST(Processor, DefaultsBeforeAnyHostSetsThem)
{
  Config config;
  config.channelIOStr = "0-2";
  IPlugProcessor processor(config);
  EXPECT_EQ(processor.GetSampleRate(), 44100.0);
  EXPECT_EQ(processor.GetTempo(), 120.0);
  EXPECT_FALSE(processor.GetRenderingOffline());
  EXPECT_EQ(processor.MaxNChannels(kInput), 0);
  EXPECT_EQ(processor.MaxNChannels(kOutput), 2);
  EXPECT_EQ(processor.NChannelsConnected(kOutput), 2);

  // 5 exceeds the 2 outputs of "0-2", so the count stays at 2, while 1 lies within range and is
  // taken.
  processor.SetChannelConnections(kOutput, 5);
  EXPECT_EQ(processor.NChannelsConnected(kOutput), 2);
  processor.SetChannelConnections(kOutput, 1);
  EXPECT_EQ(processor.NChannelsConnected(kOutput), 1);
  processor.SetSampleRate(0.0);
  EXPECT_EQ(processor.GetSampleRate(), 44100.0) << "a rate of 0 is ignored";
}

TEST(Processor, ChannelIOText)
{
  const struct
  {
    const char* text;
    int in;
    int out;
  } cases[] = {{"0-2", 0, 2}, {"2-2", 2, 2}, {"1-", 0, 0}, {"", 0, 0}, {"x-2", 0, 0}};
  for (const auto& c : cases)
  {
    int in = -1;
    int out = -1;
    ParseChannelIO(c.text, in, out);
    EXPECT_EQ(in, c.in) << c.text;
    EXPECT_EQ(out, c.out) << c.text;
  }
}
