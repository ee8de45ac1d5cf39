// Blocks encoded on several threads reach the file as the same bytes as the
// items encoded one after another, wherever the blocks start; and the
// writers' thread count comes from SWARDSMITH_THREADS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "formats/block_encoder.h"
#include "formats/writer_threads.h"
#include "modeler/formats/writer_threads_support.h"

namespace {

// Items of different lengths, as map entries and polygons are: item k writes
// k % 7 + 1 bytes that depend on k alone.
void encodeItems(auto &sink, size_t begin, size_t end) {
  for (size_t k = begin; k < end; ++k) {
    const size_t length = k % 7 + 1;
    for (size_t b = 0; b < length; ++b) sink.put(static_cast<char>((k * 31 + b) & 0xFF));
  }
}

constexpr size_t kItemsPerBlock = 1000;

std::vector<char> encodedBytes(unsigned threads, size_t count) {
  std::FILE *file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  {
    BufferedWriter out(file, 1000);  // smaller than a block, so blocks also bypass the buffer
    out.text("head");
    BlockEncoder(threads, kItemsPerBlock).write(out, count, [](auto &sink, size_t begin, size_t end) {
      encodeItems(sink, begin, end);
    });
    out.text("tail");
    out.flush();
    EXPECT_FALSE(out.failed());
  }
  std::vector<char> bytes(static_cast<size_t>(std::ftell(file)));
  std::rewind(file);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  return bytes;
}

TEST(BlockEncoder, AnyThreadCountGivesTheBytesOfOneThread) {
  // Below two blocks of items one thread does everything; above, the counts
  // leave rounds and shares that do not divide evenly.
  for (const size_t count : {size_t{0}, size_t{1}, size_t{1999}, size_t{2000}, size_t{100003}}) {
    const std::vector<char> plain = encodedBytes(1, count);
    for (const unsigned threads : {2u, 3u, 8u, 15u}) {
      SCOPED_TRACE(std::to_string(count) + " items on " + std::to_string(threads) + " threads");
      EXPECT_EQ(encodedBytes(threads, count), plain);
    }
  }
}

TEST(BlockEncoder, AFailureOnAWorkerReachesTheCaller) {
  std::FILE *file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    BufferedWriter out(file);
    BlockEncoder encoder(4, kItemsPerBlock);
    const auto failing = [](auto &, size_t begin, size_t) {
      if (begin > 0) throw std::runtime_error("block failed");
    };
    EXPECT_THROW(encoder.write(out, 100000, failing), std::runtime_error);
  }
  std::fclose(file);
}

// The threads made for the first write serve the next ones, also after a
// write that failed.
TEST(BlockEncoder, OneEncoderWritesRunAfterRunAndAfterAFailure) {
  const size_t counts[] = {100003, 2500, 1999, 64000};
  std::FILE *file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    BufferedWriter out(file, 1000);
    BlockEncoder encoder(6, kItemsPerBlock);
    const auto encode = [](auto &sink, size_t begin, size_t end) { encodeItems(sink, begin, end); };
    for (const size_t count : counts) encoder.write(out, count, encode);
    const auto failing = [](auto &, size_t begin, size_t) {
      if (begin >= 3000) throw std::runtime_error("block failed");
    };
    EXPECT_THROW(encoder.write(out, 50000, failing), std::runtime_error);
    for (const size_t count : counts) encoder.write(out, count, encode);
    out.flush();
  }
  std::vector<char> bytes(static_cast<size_t>(std::ftell(file)));
  std::rewind(file);
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);

  // Each run's bytes; the failed write left some whole rounds between them.
  std::vector<char> run;
  for (const size_t count : counts) {
    ByteBlock plain;
    encodeItems(plain, 0, count);
    run.insert(run.end(), plain.data(), plain.data() + plain.size());
  }
  ASSERT_GE(bytes.size(), 2 * run.size());
  EXPECT_TRUE(std::equal(run.begin(), run.end(), bytes.begin()));
  EXPECT_TRUE(std::equal(run.begin(), run.end(), bytes.end() - std::ptrdiff_t(run.size())));
}

TEST(WriterThreads, ComeFromTheVariableOrEveryCore) {
  const unsigned cores = std::min(std::max(1u, std::thread::hardware_concurrency()), 64u);
  const struct {
    const char *value;
    unsigned threads;
  } cases[] = {{nullptr, cores}, {"1", 1},          {"6", 6},
               {"64", 64},       {"65", 64},        {"99999999999999999999999", 64},
               {"0", cores},     {"", cores},       {"-2", cores},
               {"-99999999999999999999999", cores}, {"3x", cores}, {"many", cores}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    ScopedWriterThreads threads(c.value);
    EXPECT_EQ(writerThreads(), c.threads);
  }
}

}  // namespace
