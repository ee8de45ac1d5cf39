// "Info Messages 2": the tool's two-line messages. Every message is kept in
// order; how it is shown is the front end's (standard error for the command
// line, a dialog for the window).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "swardsmith/host_services.h"

struct HostMessage {
  bool error = false;
  std::string first;
  std::string second;
};

class MessageService {
 public:
  MessageService();

  const LWMessageFuncs *table() const { return &table_; }
  void setDisplay(std::function<void(const HostMessage &)> display) {
    display_ = std::move(display);
  }

  const std::vector<HostMessage> &shown() const { return shown_; }
  size_t errorCount() const;
  void clear() { shown_.clear(); }

 private:
  friend struct MessageCallbacks;
  LWMessageFuncs table_{};
  std::function<void(const HostMessage &)> display_;
  std::vector<HostMessage> shown_;
};

// "swardsmith: first\n  second\n": a message as the command line prints it.
std::string messageText(const HostMessage &message);
