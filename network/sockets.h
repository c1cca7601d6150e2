// Byte streams of the network layer: the abstract input and output sides and the TCP socket
// stream. Receiving never blocks; connecting and sending block the caller.
#pragma once

#include <cstddef>
#include <string>

class SimpleIStream {
 public:
  // Up to size bytes that are there now; 0 when none are.
  virtual int Read(char* buffer, std::size_t size) = 0;
  virtual bool Ok() = 0;
  virtual ~SimpleIStream() {}
};

class SimpleOStream {
 public:
  // The count the system took, which may be fewer than size.
  virtual int Write(const char* data, std::size_t size) = 0;
  virtual bool WriteAll(const std::string& text) = 0;
  virtual bool Ok() = 0;
  virtual ~SimpleOStream() {}
};

class SimpleIOStream : public SimpleIStream, public SimpleOStream {};

class SimpleSocketStream : public SimpleIOStream {
 public:
  explicit SimpleSocketStream(int descriptor);
  SimpleSocketStream(const std::string& host, int port);
  ~SimpleSocketStream() override;
  SimpleSocketStream(const SimpleSocketStream&) = delete;
  SimpleSocketStream& operator=(const SimpleSocketStream&) = delete;

  // Closes the stream, resolves the host and connects to it over TCP; success shows in Ok.
  void Connect(const std::string& host, int port);
  void Attach(int descriptor);
  void Close();

  int Read(char* buffer, std::size_t size) override;
  int Write(const char* data, std::size_t size) override;
  // One attempt; a short write sets error and gives false.
  bool WriteAll(const std::string& text) override;
  bool Ok() override;

  int fd;
  bool ok;
  // Why the last Connect or WriteAll failed.
  std::string error;
};
