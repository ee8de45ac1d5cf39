/*
 * Records the tool's messages and passes them on to the front end. Both table entries lead to
 * show, which finds the service through currentServices(), and without services the message is
 * dropped.
 */
#include "services/message_service.h"

#include <algorithm>

#include "services/service_registry.h"

struct MessageCallbacks {
  static void show(bool error, const char *first, const char *second) {
    HostServices *services = currentServices();
    if (!services) return;
    MessageService &service = services->messages;
    HostMessage message{error, first ? first : "", second ? second : ""};
    // Stored before it is displayed, so a display that reads shown() finds it there. The display
    // gets the local copy, which stays valid even if it clears the list.
    service.shown_.push_back(message);
    if (service.display_) service.display_(message);
  }
  static void info(const char *first, const char *second) { show(false, first, second); }
  static void error(const char *first, const char *second) { show(true, first, second); }
};

MessageService::MessageService() {
  table_.info = MessageCallbacks::info;
  table_.error = MessageCallbacks::error;
}

size_t MessageService::errorCount() const {
  return static_cast<size_t>(
      std::count_if(shown_.begin(), shown_.end(), [](const HostMessage &m) { return m.error; }));
}

std::string messageText(const HostMessage &message) {
  std::string text = "swardsmith: " + message.first + "\n";
  if (!message.second.empty()) text += "  " + message.second + "\n";
  return text;
}
