// Files kept in memory: found only under the stamp they were read with,
// never kept while their times are too new to tell a change, and the
// least recently used given up first when the memory is full.
#include "host/file_cache.h"

#include <gtest/gtest.h>

#include "host/folder_names.h"

namespace orvo::testing {
namespace {

using namespace std::chrono_literals;
using host::CachedFile;
using host::FileCache;
using host::FileStamp;

constexpr std::chrono::nanoseconds kRead = 100000s;

FileStamp stamp(ino_t ino, off_t size, std::chrono::nanoseconds mtime = 1000s) {
  return {1, ino, size, mtime, mtime};
}

std::shared_ptr<const CachedFile> file(const FileStamp& s) {
  auto kept = std::make_shared<CachedFile>();
  kept->stamp = s;
  kept->bytes.assign(static_cast<size_t>(s.size), 'x');
  return kept;
}

TEST(FileCache, AKeptFileIsFoundOnlyUnderItsStamp) {
  FileCache cache(1 << 20, 1);
  const auto kept = file(stamp(7, 10));
  cache.keep("/site/a.htm", kept, kRead);
  EXPECT_EQ(cache.find("/site/a.htm", stamp(7, 10)), kept);
  EXPECT_EQ(cache.find("/site/b.htm", stamp(7, 10)), nullptr);
  for (const FileStamp& changed :
       {stamp(8, 10), stamp(7, 11), stamp(7, 10, 1001s), FileStamp{1, 7, 10, 1000s, 1001s},
        FileStamp{2, 7, 10, 1000s, 1000s}})
    EXPECT_EQ(cache.find("/site/a.htm", changed), nullptr);
  // A changed file's old contents are let go.
  EXPECT_EQ(cache.find("/site/a.htm", stamp(7, 10)), nullptr);
  EXPECT_EQ(cache.bytes_held(), 0u);
}

TEST(FileCache, FilesTooNewOrTooLargeAreNotKept) {
  FileCache cache(1000, 1);
  const auto settle = host::FolderNames::kSettleTime;
  EXPECT_FALSE(cache.keep("/new-m", file(stamp(1, 10, kRead - settle)), kRead));
  EXPECT_FALSE(cache.keep("/new-c", file(FileStamp{1, 2, 10, 1000s, kRead - 1s}), kRead));
  EXPECT_FALSE(cache.keep("/large", file(stamp(3, 1001)), kRead));
  EXPECT_TRUE(cache.keep("/old", file(stamp(4, 10, kRead - settle - 1ns)), kRead));
  EXPECT_EQ(cache.find("/new-m", stamp(1, 10, kRead - settle)), nullptr);
  EXPECT_EQ(cache.find("/new-c", FileStamp{1, 2, 10, 1000s, kRead - 1s}), nullptr);
  EXPECT_EQ(cache.find("/large", stamp(3, 1001)), nullptr);
  EXPECT_NE(cache.find("/old", stamp(4, 10, kRead - settle - 1ns)), nullptr);
  EXPECT_EQ(cache.bytes_held(), 10u);
}

TEST(FileCache, TheLeastRecentlyUsedGoFirstWhenTheMemoryIsFull) {
  FileCache cache(1000, 1);
  for (ino_t i = 1; i <= 4; ++i) cache.keep("/f" + std::to_string(i), file(stamp(i, 300)), kRead);
  // 1 went to make room for 4.
  EXPECT_EQ(cache.find("/f1", stamp(1, 300)), nullptr);
  EXPECT_NE(cache.find("/f2", stamp(2, 300)), nullptr);
  cache.keep("/f5", file(stamp(5, 300)), kRead);
  EXPECT_NE(cache.find("/f2", stamp(2, 300)), nullptr);
  EXPECT_EQ(cache.find("/f3", stamp(3, 300)), nullptr);
  EXPECT_NE(cache.find("/f4", stamp(4, 300)), nullptr);
  EXPECT_NE(cache.find("/f5", stamp(5, 300)), nullptr);
  EXPECT_EQ(cache.bytes_held(), 900u);
  EXPECT_EQ(FileCache(1600, 16).max_file_size(), 100u);
}

}  // namespace
}  // namespace orvo::testing
