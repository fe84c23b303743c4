// Which codings a request's Accept-Encoding takes, the types worth
// compressing, and compressed forms that decompress to the bytes and are
// made once however many threads ask.
#include "host/content_coding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/compressed_forms.h"
#include "host/compressed_text.h"

namespace orvo::testing {
namespace {

using host::Coding;

std::vector<Coding> order_of(std::string_view accept_encoding) {
  const host::CodingOrder order = host::codings_accepted(accept_encoding);
  // Only the first count entries of the order are filled in, so the rest are left out of the
  // comparison.
  return {order.order.begin(), order.order.begin() + static_cast<std::ptrdiff_t>(order.count)};
}

// Equal weights put br before gzip. A star stands for the codings not named, so "*, gzip;q=0"
// leaves br alone. A named identity sets a floor: with identity at 0.7, br at 0.9 stays and gzip
// at 0.5 goes. A weight above 1, with more than three decimals or with no digits drops its coding.
TEST(ContentCoding, AcceptEncodingIsWeighedByItsQValues) {
  const Coding br = Coding::br, gzip = Coding::gzip;
  const std::vector<std::pair<std::string, std::vector<Coding>>> cases = {
      {"", {}},
      {"gzip", {gzip}},
      {"gzip, deflate, br", {br, gzip}},
      {"gzip, deflate, br, zstd", {br, gzip}},
      {"br;q=0, gzip", {gzip}},
      {"gzip;q=0,br", {br}},
      {"gzip;q=1, br;q=0.5", {gzip, br}},
      {"GZIP; Q=0.9, BR; q=0.9", {br, gzip}},
      {"gzip;level=1;q=0.4, br;q=0.3", {gzip, br}},
      {"x-gzip", {gzip}},
      {"*", {br, gzip}},
      {"*;q=0", {}},
      {"*, gzip;q=0", {br}},
      {"gzip;q=0.5, *;q=0.8", {br, gzip}},
      {"identity", {}},
      {"deflate, zstd", {}},
      {"br, identity", {br}},
      {"br;q=0.5, identity;q=0.8", {}},
      {"br;q=0.9, gzip;q=0.5, identity;q=0.7", {br}},
      {"identity;q=0, gzip", {gzip}},
      {"gzip;q=0.000", {}},
      {"gzip;q=0.001", {gzip}},
      {"gzip;q=1.5", {}},
      {"gzip;q=0.5555", {}},
      {"gzip;q=", {}},
      {" , gzip ,, ", {gzip}},
  };
  for (const auto& [header, expected] : cases) EXPECT_EQ(order_of(header), expected) << header;
}

TEST(ContentCoding, OnlyTextTypesAreCompressible) {
  // Parameters after the type and the case of its letters make no difference.
  for (const char* type : {"text/html; charset=utf-8", "text/css; charset=utf-8",
                           "text/javascript; charset=utf-8", "text/plain; charset=utf-8",
                           "application/xml", "application/json", "image/svg+xml", "Text/HTML"})
    EXPECT_TRUE(host::compressible_type(type)) << type;
  // The bare "text/" is refused as well, so the prefix alone is not enough.
  for (const char* type : {"image/png", "image/jpeg", "image/gif", "application/pdf",
                           "application/octet-stream", "application/x-shockwave-flash", "text/"})
    EXPECT_FALSE(host::compressible_type(type)) << type;
}

TEST(CompressedForms, EachFormDecompressesToTheBytes) {
  const std::string text = page_text(50000);
  const auto gz = host::gzip_of(text);
  const auto br = host::brotli_of(text);
  ASSERT_TRUE(gz && br);
  // The text repeats its markup on each line, so both forms must come out below a quarter of its
  // size, here under 12,500 bytes or so.
  EXPECT_LT(gz->size(), text.size() / 4);
  EXPECT_LT(br->size(), text.size() / 4);
  // Comparing inside EXPECT_TRUE keeps a failure from printing both texts in full.
  EXPECT_TRUE(gunzip(*gz) == text);
  EXPECT_TRUE(unbrotli(*br) == text);
}

TEST(CompressedForms, NoFormWhenItWouldNotBeSmaller) {
  // The fixed seed gives the same noise on each run.
  std::mt19937_64 random(7);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // Noise has no repeats to shorten, and for the tiny texts the gzip header and trailer alone take
  // 18 bytes.
  for (const std::string& bytes : {noise, std::string("hi"), std::string("a"), std::string()}) {
    EXPECT_FALSE(host::gzip_of(bytes)) << bytes.size();
    EXPECT_FALSE(host::brotli_of(bytes)) << bytes.size();
    // A new object for each input, because one that has made a form hands it out again.
    const host::CompressedForms forms;
    EXPECT_EQ(forms.get(Coding::gzip, bytes), nullptr);
    EXPECT_EQ(forms.get(Coding::br, bytes), nullptr);
  }
}

TEST(CompressedForms, ManyThreadsAskingAtOnceGetOneFormMadeOnce) {
  const std::string text = page_text(400000);
  const host::CompressedForms forms;
  constexpr int kThreads = 8;
  // Each thread writes only its own slot, so the vectors need no lock. The addresses are kept, not
  // the contents, because a second form with equal bytes must be noticed.
  std::vector<const std::string*> gz(kThreads), br(kThreads);
  {
    // The jthreads join at the end of this block, so the slots are all written before they are
    // read below.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        br[i] = forms.get(Coding::br, text);
        gz[i] = forms.get(Coding::gzip, text);
      });
  }
  // Those that came while it was made went on without it; none got another.
  const std::string* made_gz = forms.get(Coding::gzip, text);
  // No thread is at work any more, so these calls must return a form and not the nullptr given
  // while one is being made.
  const std::string* made_br = forms.get(Coding::br, text);
  ASSERT_NE(made_gz, nullptr);
  ASSERT_NE(made_br, nullptr);
  for (int i = 0; i < kThreads; ++i) {
    // A null slot is allowed at any time, but a non-null one must hold the very address returned
    // last.
    EXPECT_TRUE(gz[i] == nullptr || gz[i] == made_gz);
    EXPECT_TRUE(br[i] == nullptr || br[i] == made_br);
  }
  EXPECT_TRUE(gunzip(*made_gz) == text);
  EXPECT_TRUE(unbrotli(*made_br) == text);
  // Identity has no compressed form, even after the other two were made.
  EXPECT_EQ(forms.get(Coding::identity, text), nullptr);
}

}  // namespace
}  // namespace orvo::testing
