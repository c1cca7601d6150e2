/*
 * Checks that InputBuffer turns a stream into lines and single bytes, with or without a cipher.
 * Most tests feed a FedStream by hand and clear its ok flag to play the end of input; the last one
 * uses a real socket. Bytes pass from the stream into a ring and, with a cipher set, are decrypted
 * in blocks of 8 before they are handed out. Input that is still too short must wait there without
 * being lost.
 */
#include "network/inputbuffer.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/network/fedstream.h"
#include "tests/network/loopback.h"
#include "tests/support/capture.h"

namespace {

using Lines = std::vector<std::string>;

const std::vector<unsigned int> kWords = {9, 8, 7, 6, 5, 4, 3, 2};

// An encrypting cipher and a decrypting twin in the same starting state.
struct CipherPair {
  CipherPair() {
    // Both ciphers get the same key and then work through the same bytes in the same order, which
    // keeps them in step.
    enc.SetKey(kWords);
    dec.SetKey(kWords);
  }
  CipherTEA enc;
  CipherTEA dec;
};

// Stops at the first false, which may mean just that no complete line has arrived yet.
Lines AllLines(InputBuffer& in) {
  Lines out;
  std::string line;
  while (in.ReadLine(line)) out.push_back(line);
  return out;
}

struct LineCase {
  std::string name;
  std::string input;
  // Lines due while the stream is OK; atEnd holds what comes out only once it has ended.
  Lines whileOpen;
  Lines atEnd;
};

std::ostream& operator<<(std::ostream& os, const LineCase& c) {
  return os << c.name;
}

class LineEnds : public ::testing::TestWithParam<LineCase> {};

// Every input, plain and encrypted, fed whole and in pieces of 1 and 3 bytes.
TEST_P(LineEnds, GiveTheLines) {
  const LineCase& c = GetParam();
  for (bool withCipher : {false, true}) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
      SCOPED_TRACE(std::string(withCipher ? "cipher" : "plain") + ", pieces of " + std::to_string(piece));
      // Made anew for each run and before the buffer, which is given a pointer to dec.
      CipherPair ciphers;
      std::string wire = withCipher ? ciphers.enc.Encrypt(c.input) : c.input;
      FedStream stream;
      InputBuffer in(&stream, 16);
      if (withCipher) in.SetCipher(&ciphers.dec);
      Lines open;
      for (std::size_t at = 0; at < wire.size(); at += piece) {
        stream.pending += wire.substr(at, piece);
        // Reading after each piece also tests a CR and LF that arrive separately: they must still
        // end one line, not two.
        for (const std::string& l : AllLines(in)) open.push_back(l);
      }
      EXPECT_EQ(open, c.whileOpen);
      // From here no more bytes can come, so an unfinished last line has to be given out.
      stream.ok = false;
      EXPECT_EQ(AllLines(in), c.atEnd);
      EXPECT_FALSE(in.Ok());
    }
  }
}

// Encrypted inputs are filled up with zero bytes to whole blocks, so each one either ends with a
// line end (the zeros then start a line and are dropped) or fills whole blocks.
INSTANTIATE_TEST_SUITE_P(
    Table, LineEnds,
    ::testing::Values(
        LineCase{"crlf", "a\r\nb\r\n", {"a", "b"}, {}},
        LineCase{"lf_with_empty_line", "a\n\nb\n", {"a", "", "b"}, {}},
        LineCase{"crlf_at_start", "\r\n", {""}, {}}, LineCase{"cr_only", "a\rb\r\r", {"a", "b", ""}, {}},
        LineCase{"lfcr", "a\n\rb\n\r", {"a", "b"}, {}},
        LineCase{"crlf_empty_line", "a\r\n\r\nb\r\n", {"a", "", "b"}, {}},
        LineCase{"nul_at_line_start_dropped", std::string("\0ab\0c\n", 6), {std::string("ab\0c", 4)}, {}},
        LineCase{"unterminated_last_line", "line one\nabcdefg", {"line one"}, {"abcdefg"}}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return param.param.name; });

TEST(InputBufferCipher, AvailableCountsWholeBlocks) {
  CipherPair ciphers;
  FedStream stream;
  InputBuffer in(&stream, 64);
  in.SetCipher(&ciphers.dec);
  stream.pending = ciphers.enc.Encrypt("0123456789abcdef").substr(0, 12);
  in.ReadIntoBuffer();
  // Of the 12 encrypted bytes only the first block of 8 can be decrypted; the other 4 don't count
  // until their block is full.
  EXPECT_EQ(in.Available(), 8u);
  EXPECT_EQ(in.GetFromBuffer(), '0');
  EXPECT_EQ(in.Available(), 7u);
}

TEST(InputBufferCipher, TooFewRawBytesWriteBothErrors) {
  CipherPair ciphers;
  FedStream stream;
  InputBuffer in(&stream, 64);
  in.SetCipher(&ciphers.dec);
  // Five bytes are fewer than a block, so no character can be produced and the result is 0.
  stream.pending = "12345";
  in.ReadIntoBuffer();
  testsupport::CaptureStreams cap;
  EXPECT_EQ(in.GetFromBuffer(), 0);
  EXPECT_EQ(cap.Err(),
            "Serious error: trying to ReadIntoCipherBuffer() when data is not avaliable\n"
            "Serious error: trying to GetFromBuffer() when data is not avaliable!\n");
  EXPECT_EQ(in.Available(), 0u);
}

TEST(InputBufferCipher, SwitchedOffMidBlockHandsOutTheDecryptedRestFirst) {
  CipherPair ciphers;
  FedStream stream;
  InputBuffer in(&stream, 64);
  in.SetCipher(&ciphers.dec);
  // Eight encrypted bytes are followed by three plain ones, as when a peer stops encrypting in the
  // middle of a stream.
  std::string wire = ciphers.enc.Encrypt("abcdefgh") + "raw";
  stream.pending = wire;
  in.ReadIntoBuffer();
  std::string got;
  for (int i = 0; i < 3; ++i) got += in.GetFromBuffer();
  in.SetCipher(nullptr);
  // Five characters remain of the decrypted block, and the three raw bytes count singly now that
  // no cipher is set.
  EXPECT_EQ(in.Available(), 5u + 3u);
  while (in.Available() != 0) got += in.GetFromBuffer();
  EXPECT_EQ(got, "abcdefghraw");
}

// The ring's own get() stops the program when it is empty, so InputBuffer has to check first.
TEST(InputBufferPlain, EmptyRingGivesZeroAndErrorInsteadOfStopping) {
  FedStream stream;
  InputBuffer in(&stream, 8);
  testsupport::CaptureStreams cap;
  EXPECT_EQ(in.GetFromBuffer(), 0);
  EXPECT_EQ(cap.Err(), "Serious error: trying to GetFromBuffer() when data is not avaliable!\n");
}

TEST(InputBufferPlain, OkAndResetAndNoStream) {
  FedStream stream;
  InputBuffer in(&stream, 8);
  EXPECT_TRUE(in.Ok());
  stream.pending = "ab";
  std::string line;
  EXPECT_FALSE(in.ReadLine(line));
  stream.ok = false;
  EXPECT_TRUE(in.Ok());  // the partial line can still come out
  // Also drops the partial "ab", which would otherwise appear in front of the next stream's first
  // line.
  in.Reset(nullptr);
  EXPECT_FALSE(in.Ok());
  EXPECT_EQ(in.ReadIntoBuffer(), 0);
  EXPECT_FALSE(in.ReadLine(line));
  EXPECT_EQ(in.Available(), 0u);

  // A line longer than the ring comes out whole over several calls.
  FedStream big;
  big.pending = std::string(40, 'x') + "\n";
  in.Reset(&big);
  Lines lines;
  // The line and its end are 41 bytes and the ring holds 8, so several rounds are needed; the
  // limit of 10 keeps a failure from looping forever.
  for (int call = 0; call < 10 && lines.empty(); ++call) lines = AllLines(in);
  EXPECT_EQ(lines, Lines{std::string(40, 'x')});
}

TEST(InputBufferSocket, LastLineComesOutWhenThePeerCloses) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  SimpleSocketStream stream(sv[0]);
  nettest::Fd peer(sv[1]);
  InputBuffer in(&stream, 32);
  nettest::WriteRaw(peer.get(), {'h', 'i', '\r', '\n', 'b', 'y', 'e'});
  // The peer is still open, so the read must return when nothing is waiting instead of blocking.
  // "bye" is held back, since more of it could follow.
  EXPECT_EQ(AllLines(in), Lines{"hi"});
  peer.Reset();
  EXPECT_EQ(AllLines(in), Lines{"bye"});
  EXPECT_FALSE(in.Ok());
}

}  // namespace
