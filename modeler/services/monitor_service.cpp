/*
 * Runs the tool's progress monitors and reports them to the view, if one is set. create hands out
 * a record whose data points back to its Monitor, and init, step and done work from that pointer
 * alone, reaching the view through the service stored in it. The service owns each monitor until
 * destroy.
 */
#include "services/monitor_service.h"

#include <algorithm>

#include "services/service_registry.h"

struct MonitorCallbacks {
  using Monitor = MonitorService::Monitor;

  static Monitor &monitorOf(void *data) { return *static_cast<Monitor *>(data); }

  static void refresh(Monitor &m) {
    m.progress.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m.start).count();
  }

  static void init(void *data, unsigned int total) {
    Monitor &m = monitorOf(data);
    m.progress.total = total;
    m.progress.done = 0;
    m.start = std::chrono::steady_clock::now();
    m.progress.seconds = 0;
    m.running = true;
    if (ProgressView *view = m.service->view_) view->started(m.progress);
  }

  static int step(void *data, unsigned int increment) {
    Monitor &m = monitorOf(data);
    m.progress.done += increment;
    refresh(m);
    ProgressView *view = m.service->view_;
    // Cancelling sticks: once advanced has returned true, this and later steps answer 1, even if
    // the view then returns false.
    if (view && view->advanced(m.progress)) m.cancelled = true;
    return m.cancelled ? 1 : 0;
  }

  static void done(void *data) {
    Monitor &m = monitorOf(data);
    // Lets a monitor finish once per init, so that destroy can call done whether or not the tool
    // already has. The flag is cleared before the view is told, so a nested call returns here too.
    if (!m.running) return;
    m.running = false;
    refresh(m);
    if (ProgressView *view = m.service->view_) view->finished(m.progress);
  }

  static LWMonitor *create(const char *title, const char *text) {
    HostServices *services = currentServices();
    if (!services) return nullptr;
    MonitorService &service = services->monitor;
    auto monitor = std::make_unique<Monitor>();
    monitor->service = &service;
    monitor->progress.title = title ? title : "";
    monitor->progress.text = text ? text : "";
    monitor->start = std::chrono::steady_clock::now();
    // The Monitor lives on the heap, so this pointer and the record's address survive the move
    // into monitors_ and its later growth.
    monitor->record.data = monitor.get();
    monitor->record.init = init;
    monitor->record.step = step;
    monitor->record.done = done;
    LWMonitor *record = &monitor->record;
    service.monitors_.push_back(std::move(monitor));
    return record;
  }

  // A monitor destroyed without done still closes its view.
  static void destroy(LWMonitor *record) {
    HostServices *services = currentServices();
    if (!services || !record) return;
    auto &monitors = services->monitor.monitors_;
    const auto found = std::find_if(monitors.begin(), monitors.end(),
                                    [&](const auto &m) { return &m->record == record; });
    if (found == monitors.end()) return;
    // Has to come before the erase, which frees the Monitor that done reads.
    done(record->data);
    monitors.erase(found);
  }
};

MonitorService::MonitorService() {
  table_.create = MonitorCallbacks::create;
  table_.destroy = MonitorCallbacks::destroy;
}

MonitorService::~MonitorService() = default;
