#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvane::platform {

enum class SocketState {
  Closed,      // never opened, closed by the program, refused or lost
  Connecting,  // a connection has been asked for and is not yet made
  Connected,
};

// A byte stream to a host on the network (a TCP connection). Nothing here
// waits: connecting goes on in the background, writes are queued and sent as
// the network takes them, and received bytes are collected until taken.
// Whoever uses it looks at it when it is its turn (a timer tick), so the
// program's one thread never blocks on the network.
class StreamSocket {
 public:
  virtual ~StreamSocket() = default;

  // Starts connecting to host:port; a connection still open is closed
  // first, and bytes not yet taken from it are dropped.
  virtual void Connect(const std::string& host, std::uint16_t port) = 0;
  // Closes the connection (or the attempt); unsent and untaken bytes are
  // dropped. The state becomes Closed with the reason "closed".
  virtual void Close() = 0;

  virtual SocketState State() const = 0;
  // Why the socket is Closed, in words for the user ("connection refused",
  // "the host closed the connection", ...); empty while open or connecting.
  virtual std::string CloseReason() const = 0;

  // Queues bytes to be sent; false (and nothing queued) unless Connected.
  virtual bool Write(std::string_view bytes) = 0;
  // The bytes received since the last call, in order; those that arrived
  // just before the connection was lost are still given.
  virtual std::string TakeReceived() = 0;
};

}  // namespace tolvane::platform
