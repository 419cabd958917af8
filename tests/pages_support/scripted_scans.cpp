#include "pages_support/scripted_scans.h"

#include <mutex>

#include "metrics/system_status_service.h"
#include "platform/core/dispatch.h"

namespace pagetest {

using metrics::SystemStatusService;

struct ScriptedScans::State {
  struct Module {
    std::vector<Step> steps;
    int starts = 0;
    int reported = 0;
    int generation = 0;  // a new script's; a report of an older one's start is not counted
    bool finishAtStart = false;
    SystemStatusService::ModuleDone done;  // set while a scan runs
  };
  // Scans start on background queues.
  mutable std::mutex mutex;
  std::map<int64_t, Module> modules;
};

std::vector<ScriptedScans::Step> ScriptedScans::evenSteps(int count, const std::string& text) {
  std::vector<Step> steps;
  float sum = 0;
  for (int i = 0; i < count; ++i) {
    const float increment = i + 1 == count ? 1.0f - sum : 1.0f / static_cast<float>(count);
    sum += increment;
    steps.push_back({text + " " + std::to_string(i + 1), 1, increment});
  }
  return steps;
}

ScriptedScans::ScriptedScans() : state_(std::make_shared<State>()) { install(); }

void ScriptedScans::script(int64_t moduleIndex, std::vector<Step> steps) {
  {
    std::lock_guard lock(state_->mutex);
    State::Module fresh;
    fresh.steps = std::move(steps);
    State::Module& module = state_->modules[moduleIndex];
    fresh.generation = module.generation + 1;
    module = std::move(fresh);
  }
  install();
}

void ScriptedScans::finish(int64_t moduleIndex) {
  SystemStatusService::ModuleDone done;
  {
    std::lock_guard lock(state_->mutex);
    auto it = state_->modules.find(moduleIndex);
    if (it == state_->modules.end()) return;
    if (!it->second.done) {
      it->second.finishAtStart = true;
      return;
    }
    done = std::move(it->second.done);
    it->second.done = nullptr;
  }
  platform::dispatch::mainQueue()->async(std::move(done));
}

int ScriptedScans::starts(int64_t moduleIndex) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->modules.find(moduleIndex);
  return it == state_->modules.end() ? 0 : it->second.starts;
}

int ScriptedScans::reported(int64_t moduleIndex) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->modules.find(moduleIndex);
  return it == state_->modules.end() ? 0 : it->second.reported;
}

bool ScriptedScans::running(int64_t moduleIndex) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->modules.find(moduleIndex);
  return it != state_->modules.end() && it->second.done != nullptr;
}

void ScriptedScans::install() {
  SystemStatusService::ModuleScans scans;
  std::lock_guard lock(state_->mutex);
  for (const auto& entry : state_->modules) {
    const int64_t index = entry.first;
    scans[index] = [state = state_, index](SystemStatusService::Progress progress,
                                           SystemStatusService::ModulePercent showPercent,
                                           SystemStatusService::ModuleDone done) {
      std::vector<Step> steps;
      bool endNow = false;
      int generation = 0;
      {
        std::lock_guard lock(state->mutex);
        State::Module& module = state->modules[index];
        ++module.starts;
        steps = module.steps;
        generation = module.generation;
        endNow = module.finishAtStart;
        module.finishAtStart = false;
        if (!endNow) module.done = done;
      }
      // One main-queue step per report, in order, as the services post them.
      auto main = platform::dispatch::mainQueue();
      for (const Step& step : steps)
        main->async([progress, showPercent, step] {
          if (progress) progress(step.text, step.bytes);
          if (showPercent) showPercent(step.increment);
        });
      main->async([state, index, generation] {
        std::lock_guard lock(state->mutex);
        State::Module& module = state->modules[index];
        if (module.generation == generation) ++module.reported;
      });
      if (endNow) main->async(std::move(done));
    };
  }
  SystemStatusService::setModuleScansForTesting(std::move(scans));
}

}  // namespace pagetest
