#pragma once
// An unbounded first-in-first-out channel between threads: one sending end, one receiving end.
// The receiver never blocks unless asked to (`wait`), and it can tell an empty channel from one
// whose sender has gone without sending; a send to a receiver that has gone is refused.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace lumora::app {

namespace channel_detail {

template <typename T>
struct Shared {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  bool sender_alive = true;
  bool receiver_alive = true;
  // Called after each accepted send, under the lock, so it can never run once the receiver is
  // gone: the window uses it to wake its event loop, which must not happen after the loop ended.
  std::function<void()> on_send;
};

}  // namespace channel_detail

template <typename T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {}
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      close();
      shared_ = std::move(other.shared_);
    }
    return *this;
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { close(); }

  // False when the receiving end is gone; the value is then dropped.
  bool send(T value) {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->receiver_alive) return false;
    shared_->queue.push_back(std::move(value));
    shared_->ready.notify_all();
    if (shared_->on_send) shared_->on_send();
    return true;
  }

 private:
  void close() {
    if (!shared_) return;
    std::lock_guard lock(shared_->mutex);
    shared_->sender_alive = false;
    shared_->ready.notify_all();
  }
  std::shared_ptr<channel_detail::Shared<T>> shared_;
};

struct Empty {};
struct Disconnected {};

template <typename T>
using Received = std::variant<T, Empty, Disconnected>;

template <typename T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<channel_detail::Shared<T>> shared)
      : shared_(std::move(shared)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      shared_ = std::move(other.shared_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // Takes the oldest message without waiting. Messages sent before the sender went are still
  // delivered; Disconnected comes only once the channel is drained.
  Received<T> try_recv() {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->queue.empty()) {
      T value = std::move(shared_->queue.front());
      shared_->queue.pop_front();
      return Received<T>(std::in_place_index<0>, std::move(value));
    }
    if (!shared_->sender_alive) return Disconnected{};
    return Empty{};
  }

  // Blocks until a message is there or the sender has gone.
  void wait() {
    std::unique_lock lock(shared_->mutex);
    shared_->ready.wait(lock, [&] { return !shared_->queue.empty() || !shared_->sender_alive; });
  }

 private:
  void close() {
    if (!shared_) return;
    std::lock_guard lock(shared_->mutex);
    shared_->receiver_alive = false;
    shared_->queue.clear();
  }
  std::shared_ptr<channel_detail::Shared<T>> shared_;
};

// A new channel; `on_send` (may be empty) runs after every send that the receiver will see.
template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::function<void()> on_send = {}) {
  auto shared = std::make_shared<channel_detail::Shared<T>>();
  shared->on_send = std::move(on_send);
  return {Sender<T>(shared), Receiver<T>(shared)};
}

}  // namespace lumora::app
