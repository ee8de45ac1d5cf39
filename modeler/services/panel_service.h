// "LWXPanel": the panel service. Each panel the tool creates becomes a
// PanelModel owned here; the panel id the tool holds is the model's address.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "swardsmith/host_services.h"
#include "services/panel_model.h"

class PanelService {
 public:
  PanelService();
  PanelService(const PanelService &) = delete;
  PanelService &operator=(const PanelService &) = delete;
  ~PanelService();

  const LWXPanelFuncs *table() const { return &table_; }
  // The model behind a panel id, or null when the id names no live panel.
  PanelModel *model(LWXPanelID id);
  // Destroys a panel as the host does when it no longer needs it: the
  // destroy notification is called with the panel's instance first.
  void destroy(LWXPanelID id);
  void destroyAll();
  // Hint lists that did not follow the encoding, with the reason.
  const std::vector<std::string> &hintErrors() const { return hintErrors_; }

 private:
  friend struct PanelCallbacks;
  LWXPanelFuncs table_{};
  std::vector<std::unique_ptr<PanelModel>> panels_;
  std::vector<std::string> hintErrors_;
};
