/*
 * Feeds synthetic sine tones to the analyzer and checks the resonator state and the energies and
 * colours drawn from it. A test fills a stream's ring in advance, attaches the stream with
 * SetStream, then moves write_position and calls Update, which takes the samples between
 * last_position and write_position. Results are held against a formula written out in the test, or
 * against a second analyzer given exactly the samples the first should have used. Positions count
 * ring samples, so one stereo frame is two. SetStream has to come before the position moves,
 * because it takes the current write_position as its starting point.
 */
#include "audio/audioanalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/capture.h"
#include "utils/pi.h"

namespace {

// A stream whose ring holds the given channels of sine tones (0 Hz for silence) from position 0.
StrongPtr<ReadableAudioStream> ToneStream(int rate, std::vector<double> frequencies, int frames) {
  // Samples go in from index 0 with no wrap, so frames times channels must fit the ring; the
  // largest use here is 44100. write_position is not touched: the tone is in place, but a test has
  // to advance the position before Update sees any of it.
  StrongPtr<ReadableAudioStream> stream(new ReadableAudioStream());
  stream->sample_rate = rate;
  stream->channel_count = static_cast<int>(frequencies.size());
  for (int i = 0; i < frames; ++i)
    for (size_t c = 0; c < frequencies.size(); ++c)
      stream->visualizer[i * frequencies.size() + c] =
          static_cast<int16_t>(16000 * std::sin(2 * kPi * frequencies[c] * i / rate));
  return stream;
}

// The comparison is strict, so on a tie the lowest band wins, and a silent analyzer gives band 0.
int LoudestBand(const AudioAnalyzer& a) {
  int best = 0;
  for (int i = 1; i < AudioAnalyzer::kBands; ++i)
    if (a.BandEnergy(i) > a.BandEnergy(best)) best = i;
  return best;
}

// Compares bits, not values within a tolerance: two analyzers match only if they ran the same
// samples through the same arithmetic.
bool SameBands(const AudioAnalyzer& a, const AudioAnalyzer& b) {
  return std::memcmp(a.re, b.re, sizeof a.re) == 0 && std::memcmp(a.im, b.im, sizeof a.im) == 0;
}

// Feeds the stream in frame steps of 1500 ring samples, as a frame of the game would.
void Play(AudioAnalyzer& a, ReadableAudioStream& stream, int updates) {
  // 1500 is also the most that one Update analyses, so no sample is skipped. 29 updates cover
  // 43500 ring samples, just inside the 44100 that the long tones provide.
  for (int i = 0; i < updates; ++i) {
    stream.write_position += 1500;
    a.Update();
  }
}

std::unique_ptr<AudioAnalyzer> NewAnalyzer() {
  return std::make_unique<AudioAnalyzer>();
}

TEST(AudioAnalyzerTest, StartsAllZeroWithNoStream) {
  auto a = NewAnalyzer();
  EXPECT_EQ(a->stream, nullptr);
  EXPECT_EQ(a->sample_rate, 0);
  EXPECT_EQ(a->dt, 0.0f);
  EXPECT_EQ(a->GetEnergy(), 0.0f);
  for (int i = 0; i < AudioAnalyzer::kBands; ++i)
    ASSERT_TRUE(a->re[i] == 0 && a->im[i] == 0 && a->c[i] == 0 && a->s[i] == 0 && a->gain[i] == 0);
}

TEST(AudioAnalyzerTest, CoefficientsFollowTheMusicalScale) {
  auto a = NewAnalyzer();
  a->SetSampleRate(44100);
  EXPECT_FLOAT_EQ(a->dt, 1.0f / 44100);
  struct Case {
    int band;
    double frequency;
  };
  // Bands are 48 to the octave from 13.75 Hz: band 240 is five octaves up, 13.75 * 32 = 440. The
  // last band, 511, stays just below 22050 Hz, half the sample rate.
  for (Case c : {Case{0, 13.75}, Case{48, 27.5}, Case{240, 440}, Case{384, 3520}, Case{511, 22030.4}}) {
    SCOPED_TRACE(c.band);
    // r is the decay per sample for a bandwidth equal to the distance to the next band. At 440 Hz
    // that is about 6.4 Hz, which gives r of about 0.99954.
    double r = std::exp(-kPi * c.frequency * (std::pow(2, 1 / 48.0) - 1) / 44100);
    double omega = 2 * kPi * c.frequency / 44100;
    EXPECT_NEAR(a->c[c.band], r * std::cos(omega), 2e-4);
    EXPECT_NEAR(a->s[c.band], r * std::sin(omega), 2e-4);
    // The tolerance is relative because gains are tiny: about 1.7e-6 at 440 Hz, where the 2e-4
    // used above would accept even zero.
    EXPECT_NEAR(a->gain[c.band], 8 * (1 - r) * (1 - r), 1e-3 * 8 * (1 - r) * (1 - r));
  }
}

TEST(AudioAnalyzerTest, APureTonePeaksInTheBandOfItsFrequency) {
  struct Case {
    double frequency;
    int band;
  };
  // The first four tones lie exactly on a band. 5000 Hz does not: 48 * log2(5000 / 13.75) is about
  // 408.3, so the nearest band is 408.
  for (Case c : {Case{55, 96}, Case{110, 144}, Case{440, 240}, Case{1760, 336}, Case{5000, 408}}) {
    SCOPED_TRACE(c.frequency);
    auto stream = ToneStream(44100, {c.frequency}, 44100);
    auto a = NewAnalyzer();
    a->SetStream(stream);
    Play(*a, *stream, 29);
    EXPECT_EQ(LoudestBand(*a), c.band);
    EXPECT_GT(a->GetEnergy(), 0.0f);
  }
}

// Every band runs the resonator formula on its own, sample by sample, in single precision.
TEST(AudioAnalyzerTest, EachBandFollowsTheResonatorFormulaExactly) {
  auto stream = ToneStream(44100, {440}, 3000);
  auto a = NewAnalyzer();
  a->SetStream(stream);
  // Two updates of 1500 consume exactly the 3000 samples that the loop below replays.
  Play(*a, *stream, 2);
  for (int band : {0, 1, 7, 240, 333, 511}) {
    SCOPED_TRACE(band);
    float re = 0, im = 0;
    for (int k = 0; k < 3000; ++k) {
      float x = stream->Sample(k) * (1.0f / 32768.0f);
      // Both new values are computed from the old pair before either is stored. The comparison at
      // the end is exact, so the float type and the order of operations matter too.
      float next_re = re * a->c[band] - im * a->s[band] + x;
      float next_im = im * a->c[band] + re * a->s[band];
      re = next_re;
      im = next_im;
    }
    EXPECT_EQ(a->re[band], re);
    EXPECT_EQ(a->im[band], im);
  }
}

// The 1760 Hz tone sits in the second channel. If the analyzer did not step by channel_count, its
// band, 336, would light up as well.
TEST(AudioAnalyzerTest, OfInterleavedStereoOnlyTheFirstChannelIsAnalysed) {
  auto stream = ToneStream(44100, {440, 1760}, 22050);
  auto a = NewAnalyzer();
  a->SetStream(stream);
  Play(*a, *stream, 29);
  EXPECT_EQ(LoudestBand(*a), 240);
  EXPECT_LT(a->BandEnergy(336), a->BandEnergy(240) * 1e-3);
}

TEST(AudioAnalyzerTest, LowTonesColourRedAndHighTonesBlue) {
  auto low = ToneStream(44100, {55}, 44100);
  auto high = ToneStream(44100, {880}, 44100);
  auto a = NewAnalyzer(), b = NewAnalyzer();
  a->SetStream(low);
  b->SetStream(high);
  Play(*a, *low, 29);
  Play(*b, *high, 29);
  EXPECT_GT(a->GetColor().r, 10 * a->GetColor().b);
  EXPECT_GT(b->GetColor().b, 10 * b->GetColor().r);
  // Energy is the sum of the three colour parts, so a change to how one is scaled must reach the
  // other.
  for (const AudioAnalyzer* x : {a.get(), b.get()})
    EXPECT_FLOAT_EQ(x->GetEnergy(), (x->GetColor().g + x->GetColor().r) + x->GetColor().b);
}

TEST(AudioAnalyzerTest, AtMost1500NewSamplesAreAnalysedAndTheRestSkipped) {
  auto stream = ToneStream(44100, {440}, 10000);
  auto capped = NewAnalyzer(), exact = NewAnalyzer();
  capped->SetStream(stream);
  exact->SetStream(stream);
  // 4000 samples are waiting: the first 1500 are analysed and 2500 dropped, yet last_position goes
  // to 4000. The other analyzer, still at 0 on the shared stream, is then shown only those 1500.
  stream->write_position = 4000;
  capped->Update();
  EXPECT_EQ(capped->last_position, 4000);
  stream->write_position = 1500;
  exact->Update();
  EXPECT_TRUE(SameBands(*capped, *exact));

  // The next frame goes on after the skipped samples.
  stream->write_position = 4100;
  capped->Update();
  // This analyzer stopped at 1500, so it is moved by hand to where the capped one stands. Both
  // then read samples 4000 to 4099.
  exact->last_position = 4000;
  exact->Update();
  EXPECT_TRUE(SameBands(*capped, *exact));
}

TEST(AudioAnalyzerTest, AWritePositionThatMovedBackIsTakenModuloTheRing) {
  auto stream = ToneStream(44100, {440}, 20000);
  stream->write_position = 5000;
  auto back = NewAnalyzer(), forward = NewAnalyzer();
  back->SetStream(stream);
  forward->SetStream(stream);
  // Going from 5000 back to 0 counts as a run forward round the ring. That is more than 1500
  // samples, so the cap leaves 5000 to 6499, the same ones the other analyzer reads.
  stream->write_position = 0;
  back->Update();
  EXPECT_EQ(back->last_position, 0);
  stream->write_position = 6500;
  forward->Update();
  EXPECT_TRUE(SameBands(*back, *forward));
  EXPECT_GT(back->GetEnergy(), 0.0f);
}

TEST(AudioAnalyzerTest, NoStreamLeavesEnergyAndColourAsTheyWere) {
  auto stream = ToneStream(44100, {440}, 10000);
  auto a = NewAnalyzer();
  a->SetStream(stream);
  Play(*a, *stream, 2);
  float energy = a->GetEnergy();
  ASSERT_GT(energy, 0.0f);
  a->SetStream(nullptr);
  // With no stream, Update keeps the last computed energy instead of dropping it to zero.
  a->Update();
  EXPECT_EQ(a->GetEnergy(), energy);
}

TEST(AudioAnalyzerTest, AChangeOfSampleRateRecomputesTheCoefficients) {
  auto stream = ToneStream(44100, {440}, 10000);
  auto a = NewAnalyzer();
  a->SetStream(stream);
  Play(*a, *stream, 1);
  float re = a->re[240];
  auto reference = NewAnalyzer();
  reference->SetSampleRate(41100);
  // Makes sure the two rates give different coefficients; otherwise the comparisons below would
  // pass without any recomputation.
  ASSERT_NE(a->c[240], reference->c[240]);

  stream->sample_rate = 41100;
  a->Update();
  EXPECT_EQ(a->sample_rate, 41100);
  EXPECT_EQ(std::memcmp(a->c, reference->c, sizeof a->c), 0);
  EXPECT_EQ(std::memcmp(a->s, reference->s, sizeof a->s), 0);
  EXPECT_EQ(std::memcmp(a->gain, reference->gain, sizeof a->gain), 0);
  EXPECT_EQ(a->re[240], re);  // no new samples: the state is kept
}

TEST(AudioAnalyzerTest, ARateOfZeroZeroesTheBands) {
  auto a = NewAnalyzer();
  a->SetSampleRate(44100);
  // A nonzero state is planted to show that a rate of zero clears it, unlike a change between two
  // valid rates. dt becomes 1, not the result of a division by zero.
  a->re[3] = 1;
  a->SetSampleRate(0);
  EXPECT_EQ(a->dt, 1.0f);
  for (int i = 0; i < AudioAnalyzer::kBands; ++i)
    ASSERT_TRUE(a->re[i] == 0 && a->im[i] == 0 && a->c[i] == 0 && a->s[i] == 0 && a->gain[i] == 0);
}

TEST(AudioAnalyzerTest, SetStreamStartsAtTheWritePositionWithQuietBands) {
  auto stream = ToneStream(44100, {440}, 10000);
  // Samples already in the ring when the stream is attached are not analysed, and state left from
  // earlier use is cleared.
  stream->write_position = 777;
  auto a = NewAnalyzer();
  a->re[5] = a->im[5] = 1;
  a->SetStream(stream);
  EXPECT_EQ(a->last_position, 777);
  EXPECT_EQ(a->sample_rate, 44100);
  EXPECT_EQ(a->re[5], 0.0f);
  EXPECT_EQ(a->im[5], 0.0f);
}

// Nothing decoded yet since a reset: no channels to step through, so nothing is analysed.
TEST(AudioAnalyzerTest, AStreamWithNoChannelsSkipsTheFrame) {
  auto stream = ToneStream(44100, {440}, 10000);
  auto a = NewAnalyzer();
  a->SetStream(stream);
  stream->channel_count = 0;
  stream->write_position = 1000;
  a->Update();
  // The position still catches up, so the skipped samples are not analysed later, once channels
  // are known.
  EXPECT_EQ(a->last_position, 1000);
  EXPECT_EQ(a->re[240], 0.0f);
  EXPECT_EQ(a->GetEnergy(), 0.0f);
}

// Runs on across readings and is not reset; the test relies on the step between two readings, not
// on the value.
double fake_time = 0;
// A clock that jumps a second at every reading.
double JumpingClock() {
  return fake_time += 1;
}

TEST(AudioAnalyzerTest, TheTimeBudgetStopsTheFrameAfterAHundredSamples) {
  auto stream = ToneStream(44100, {440}, 10000);
  auto slow = NewAnalyzer(), exact = NewAnalyzer();
  slow->SetStream(stream);
  exact->SetStream(stream);
  slow->clock = JumpingClock;
  stream->write_position = 1500;
  // The clock overruns the budget at its first check, after 100 samples. The other 1400 are
  // dropped, not left for the next frame, so last_position is 1500.
  slow->Update();
  EXPECT_EQ(slow->last_position, 1500);
  stream->write_position = 100;
  exact->Update();
  EXPECT_TRUE(SameBands(*slow, *exact));
}

TEST(AudioAnalyzerTest, ValidatePrintsTwoHundredEnergiesAndASummary) {
  testsupport::CaptureStreams capture;
  AudioAnalyzer::Validate();
  std::string out = capture.Out();
  size_t lines = 0, pos = 0;
  double last = 0;
  while ((pos = out.find("energy:", pos)) != std::string::npos) {
    // Counts a match only at the start of a line, so the same text inside another message does not
    // add to the 200. The 7 added below is the length of "energy:".
    if (pos == 0 || out[pos - 1] == '\n') {
      ++lines;
      last = std::stod(out.substr(pos + 7));
    }
    pos += 7;
  }
  EXPECT_EQ(lines, 200u);
  EXPECT_NEAR(last, 1.0, 0.2);
  std::string summary = ") AudioAnalyzer::Validate() energy (must be close to 1) : ";
  size_t at = out.find(summary);
  ASSERT_NE(at, std::string::npos) << out.substr(out.size() - 300);
  EXPECT_DOUBLE_EQ(std::stod(out.substr(at + summary.size())), last);
}

}  // namespace
