#include "blade/blade_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "blade/blade_model.h"
#include "blade/mesh_output.h"

namespace {

// Blades are shaped and handed over in blocks of this many; each worker may
// be this many blocks ahead of the host, which bounds the memory in flight.
constexpr int32_t kBladesPerBlock = 128;
constexpr int64_t kBlocksAheadPerThread = 4;

// The most memory the shaped blades in flight may take; blades of very many
// segments (only a preset can bring them) get fewer threads, or none.
constexpr int64_t kMostBytesInFlight = int64_t{256} << 20;

int64_t bytesInFlightPerThread(const GrassSettings &settings) {
  const int64_t ringPoints = builtInOutline(settings.shapeType, 1.0).count();
  const int64_t points = ringPoints * bladeSegmentCount(settings) + 1;
  const int64_t bytesPerBlade =
      points * int64_t{sizeof(Vector3D)} + ringPoints * int64_t{sizeof(double)};
  return bytesPerBlade * kBladesPerBlock * kBlocksAheadPerThread;
}

// The threads the blades of these settings can be shaped on within
// kMostBytesInFlight.
int32_t threadsWithinMemory(const GrassSettings &settings, int32_t threads) {
  return static_cast<int32_t>(
      std::min<int64_t>(threads, kMostBytesInFlight / bytesInFlightPerThread(settings)));
}

// Whether the process can still take the memory the shaped blades in flight
// need. Where it cannot (a memory limit is near), the blades are shaped one
// by one instead, so that a build short of memory fails where the plain loop
// would, in the host's mesh, and not on a worker.
bool inFlightMemoryAvailable(const GrassSettings &settings, int32_t threads) {
  const size_t bytes = static_cast<size_t>(bytesInFlightPerThread(settings) * threads);
  const std::unique_ptr<char[]> probe(new (std::nothrow) char[bytes]);
  return probe != nullptr;
}

bool cancelledAtStep(const BladeSteps &steps) {
  return steps.cancelledAtStep && steps.cancelledAtStep(steps.context);
}

struct ShapedBlade {
  BladeMesh mesh;
  bool sound = false;
};

// One block's blades, shaped by a worker, read by the host thread.
struct BlockSlot {
  std::vector<ShapedBlade> blades;
  int64_t block = -1;  // the block the slot holds once ready
  bool ready = false;
};

// The shared state of one threaded run. Workers take blocks in order; block
// b lives in slot b % slots.size() until the host thread has replayed it.
class BladeWorkshop {
 public:
  BladeWorkshop(const BladeBuild &build, std::vector<BladeSpot *> spots, int32_t threads)
      : build_(build),
        spots_(std::move(spots)),
        shapeSettings_(shapeSettingsOf(build.settings)),
        drawsPerBlade_(bladeDrawCount(build.settings)),
        firstState_(build.random.state()),
        blockCount_((static_cast<int64_t>(spots_.size()) + kBladesPerBlock - 1) / kBladesPerBlock),
        slots_(static_cast<size_t>(threads * kBlocksAheadPerThread)) {}

  // Starts up to `threads` workers; false when none could start.
  bool start(int32_t threads) {
    const int64_t useful = std::min<int64_t>(threads, blockCount_);
    for (int64_t t = 0; t < useful; ++t) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error &) {
        break;
      }
    }
    return !workers_.empty();
  }

  ~BladeWorkshop() { stopWorkers(); }

  // Lets the started workers shape blades. Until then none has touched a
  // blade, so the run can still be given up for the plain loop.
  void go() {
    {
      std::lock_guard lock(mutex_);
      going_ = true;
    }
    slotFreed_.notify_all();
  }

  // Ends the workers before any of them has shaped a blade.
  void abandon() { stopWorkers(); }

  int32_t replay() {
    std::vector<LWPntID> pointIds;
    GrassSettings settings = shapeSettings_;  // for the blocks this thread shapes
    int32_t skipped = 0;
    int64_t built = 0;
    const int64_t spotCount = static_cast<int64_t>(spots_.size());
    const BlockSlot *slot = nullptr;
    for (int32_t i = 0; i < build_.settings.grassCount; ++i) {
      if (cancelledAtStep(build_.steps)) break;
      if (built == spotCount) continue;
      if (built % kBladesPerBlock == 0) slot = awaitBlock(built / kBladesPerBlock, settings);
      if (!slot) break;
      const ShapedBlade &blade = slot->blades[static_cast<size_t>(built % kBladesPerBlock)];
      if (built == 0) build_.settings.segmentCount = shapeSettings_.segmentCount;
      if (blade.sound) {
        writeBladeMesh(build_.settings, build_.op, blade.mesh, pointIds);
      } else {
        ++skipped;
      }
      ++built;
      if (built % kBladesPerBlock == 0 || built == spotCount) {
        releaseBlock((built - 1) / kBladesPerBlock);
      }
    }
    stopWorkers();
    // Where the plain loop leaves the source after `built` blades.
    build_.random.jumpAhead(static_cast<uint64_t>(built) * drawsPerBlade_);
    if (failure_) std::rethrow_exception(failure_);
    return skipped;
  }

 private:
  BlockSlot &slotOf(int64_t block) { return slots_[static_cast<size_t>(block) % slots_.size()]; }

  // Waits for the block; null when a worker failed. A block that no worker
  // has taken yet (the workers are behind, or the machine is busy) the host
  // thread shapes itself rather than wait.
  const BlockSlot *awaitBlock(int64_t block, GrassSettings &settings) {
    std::unique_lock lock(mutex_);
    if (!failure_ && nextBlock_ == block) {
      ++nextBlock_;
      lock.unlock();
      shapeBlock(block, settings);
      lock.lock();
    }
    const BlockSlot &slot = slotOf(block);
    awaitedBlock_ = block;
    blockReady_.wait(lock, [&] { return failure_ || (slot.ready && slot.block == block); });
    awaitedBlock_ = -1;
    return failure_ ? nullptr : &slot;
  }

  void stopWorkers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    slotFreed_.notify_all();
    for (std::thread &worker : workers_) worker.join();
    workers_.clear();
  }

  // Idle workers are woken only once half the slots are free again: waking
  // them for every freed slot would cost the host thread a wake-up per block.
  void releaseBlock(int64_t block) {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      slotOf(block).ready = false;
      replayedBlocks_ = block + 1;
      const int64_t inFlight = nextBlock_ - replayedBlocks_;
      wake = idleWorkers_ > 0 && 2 * inFlight <= static_cast<int64_t>(slots_.size());
    }
    if (wake) slotFreed_.notify_all();
  }

  // False when the run is given up before it starts.
  bool awaitGo() {
    std::unique_lock lock(mutex_);
    slotFreed_.wait(lock, [&] { return going_ || stopping_; });
    return going_ && !stopping_;
  }

  // The next block to shape, or -1 when there is none or the run stops.
  int64_t claimBlock() {
    std::unique_lock lock(mutex_);
    const int64_t ahead = static_cast<int64_t>(slots_.size());
    ++idleWorkers_;
    slotFreed_.wait(lock, [&] {
      return stopping_ || nextBlock_ >= blockCount_ || nextBlock_ - replayedBlocks_ < ahead;
    });
    --idleWorkers_;
    if (stopping_ || nextBlock_ >= blockCount_) return -1;
    return nextBlock_++;
  }

  void work() {
    if (!awaitGo()) return;
    GrassSettings settings = shapeSettings_;  // each worker's own: the sweep writes it
    try {
      for (int64_t block = claimBlock(); block >= 0; block = claimBlock()) {
        shapeBlock(block, settings);
      }
    } catch (...) {
      {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        stopping_ = true;
      }
      blockReady_.notify_all();
      slotFreed_.notify_all();
    }
  }

  void shapeBlock(int64_t block, GrassSettings &settings) {
    BlockSlot &slot = slotOf(block);
    const int64_t first = block * kBladesPerBlock;
    const int64_t end = std::min(first + kBladesPerBlock, static_cast<int64_t>(spots_.size()));
    slot.blades.resize(static_cast<size_t>(kBladesPerBlock));
    RandomSource random(firstState_);
    random.jumpAhead(static_cast<uint64_t>(first) * drawsPerBlade_);
    for (int64_t i = first; i < end; ++i) {
      BladeSpot &spot = *spots_[static_cast<size_t>(i)];
      ShapedBlade &shaped = slot.blades[static_cast<size_t>(i - first)];
      buildBladeSkeleton(settings, spot, random);
      shaped.sound = prepareBladeMesh(settings, spot, build_.bladeTemplate, build_.meanArea,
                                      random, shaped.mesh);
    }
    bool awaited = false;
    {
      std::lock_guard lock(mutex_);
      slot.block = block;
      slot.ready = true;
      awaited = awaitedBlock_ == block;
    }
    if (awaited) blockReady_.notify_one();
  }

  // The settings as the sweep leaves them after the first blade, copied
  // before any worker starts: the host thread writes the record meanwhile.
  static GrassSettings shapeSettingsOf(const GrassSettings &settings) {
    GrassSettings copy = settings;
    copy.segmentCount = bladeSegmentCount(settings);
    return copy;
  }

  const BladeBuild &build_;
  const std::vector<BladeSpot *> spots_;
  const GrassSettings shapeSettings_;
  const uint64_t drawsPerBlade_;
  const uint32_t firstState_;
  const int64_t blockCount_;
  std::vector<BlockSlot> slots_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable blockReady_;
  std::condition_variable slotFreed_;
  int64_t nextBlock_ = 0;
  int64_t replayedBlocks_ = 0;
  int64_t awaitedBlock_ = -1;  // the block the host thread waits for, or -1
  int32_t idleWorkers_ = 0;    // workers waiting for a free slot
  bool going_ = false;  // the workers may start shaping
  bool stopping_ = false;
  std::exception_ptr failure_;
};

// The placed blades in list order, or none when one lacks its arrays (the
// plain loop then skips it without a draw, which the threaded one would not
// know to do). Placement keeps its nodes in order and gives each its arrays.
std::vector<BladeSpot *> spotsOf(const BladeList &blades) {
  if (!blades.nodesInOrder().empty()) return blades.nodesInOrder();
  std::vector<BladeSpot *> spots;
  for (BladeSpot *spot = blades.head(); spot; spot = spot->next) {
    if (!spot->segments || !spot->turns) return {};
    spots.push_back(spot);
  }
  return spots;
}

}  // namespace

int32_t buildBladesInOrder(const BladeBuild &build) {
  BladeSpot *spot = build.blades.head();
  int32_t skipped = 0;
  for (int32_t i = 0; i < build.settings.grassCount; ++i) {
    if (cancelledAtStep(build.steps)) break;
    if (!spot) continue;
    buildBladeSkeleton(build.settings, *spot, build.random);
    if (!emitBladeMesh(build.settings, &build.op, *spot, build.bladeTemplate, build.meanArea,
                       build.random)) {
      ++skipped;
    }
    spot = spot->next;
  }
  return skipped;
}

int32_t buildBladesOnThreads(const BladeBuild &build, int32_t threads) {
  if (!build.bladeTemplate.points.empty()) return buildBladesInOrder(build);
  threads = threadsWithinMemory(build.settings, threads);
  if (threads <= 1) return buildBladesInOrder(build);
  std::vector<BladeSpot *> spots = spotsOf(build.blades);
  if (spots.size() < 2 * static_cast<size_t>(kBladesPerBlock)) return buildBladesInOrder(build);
  BladeWorkshop workshop(build, std::move(spots), threads);
  if (!workshop.start(threads)) return buildBladesInOrder(build);
  // The workers' stacks are taken by now; the blades in flight must fit too.
  if (!inFlightMemoryAvailable(build.settings, threads)) {
    workshop.abandon();
    return buildBladesInOrder(build);
  }
  workshop.go();
  return workshop.replay();
}
