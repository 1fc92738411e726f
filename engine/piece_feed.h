// Values a reader takes a piece at a time, worked out in order on threads of
// their own, up to kPiecesAhead pieces ahead of it. Piece n is made by
// producer n % producers; each producer steps over the others' pieces.
//
// A producer that finds all the slots still unread sleeps until the reader
// has read a quarter of them, and the reader wakes sleeping producers only
// then (or before it waits itself). Woken for every piece, the producers
// would spend their time waking up, and where waking a thread takes longer
// than the reader needs for a few pieces (a busy or virtual machine) the
// reader would wait for them again and again; this way they are woken with
// most of the pieces ahead still to go.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace mokan {

class PieceFeed
{
public:
  static constexpr int kMaxProducers = 2;
  static constexpr int kPiecesAhead = 32;
  static constexpr int kWakeEvery = kPiecesAhead / 4;

  // One producer's work, on its own thread: make(frames, slot) works out its
  // next piece of frames frames into slot (valuesPerFrame values a frame);
  // skip(frames) steps over a piece another producer makes.
  struct Producer
  {
    std::function<void(size_t frames, double* slot)> make;
    std::function<void(size_t frames)> skip;
  };

  // Starts one thread per producer (1 or 2) for totalFrames frames in
  // pieces of pieceFrames. When not all of them can be started, HasThread()
  // is false and the reader works its values out itself.
  PieceFeed(size_t totalFrames, size_t pieceFrames, size_t valuesPerFrame, std::vector<Producer> producers);
  // Stops the threads, also when not every piece was asked for.
  ~PieceFeed();
  PieceFeed(const PieceFeed&) = delete;
  PieceFeed& operator=(const PieceFeed&) = delete;

  // True when the threads run; only then may NextPiece be called.
  bool HasThread() const { return mStarted; }

  // The values of the next piece; valid until the next call, which may come
  // once for each piece at most. Waits while its producer has not got that far.
  const double* NextPiece();

private:
  void Produce(int producer);
  void Stop();
  size_t PieceFrames(int piece) const;
  double* Slot(int piece);

  const size_t mTotalFrames;
  const size_t mPieceFrames;
  const size_t mValuesPerPiece;
  const int mPieces;
  std::vector<Producer> mProducers;
  const int mProducerCount;
  std::unique_ptr<double[]> mSlots;
  int mNextPiece = 0;                                      // the piece NextPiece returns next
  std::array<std::atomic<int>, kMaxProducers> mProduced{}; // pieces each producer has worked out
  std::atomic<int> mConsumed{0};                           // pieces the reader is done with
  std::atomic<bool> mStopping{false};
  std::array<std::thread, kMaxProducers> mThreads;
  bool mStarted = false;
};

} // namespace mokan
