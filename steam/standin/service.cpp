/*
 * Keeps the answers to asynchronous calls until the program pumps for them. Start takes the faults
 * from the environment and loads the store. Each call then queues an answer under a new number,
 * for which the program registers a binding. Pump saves a changed store, takes the due answers off
 * the queue and runs their bindings, so handlers run inside the pump and not inside the call that
 * asked. Stop drops bindings, answers and entry sets before it saves.
 */
#include "steam/standin/service.h"

#include <cstdlib>
#include <sstream>

#include "glhelper/config/vfs.h"
#include "utils/log.h"

namespace standin {

Service& TheService() {
  static Service service;
  return service;
}

Faults ParseFaults(const std::string& text) {
  Faults f;
  std::istringstream in(text);
  std::string word;
  while (std::getline(in, word, ',')) {
    if (word == "fail_start") {
      f.fail_start = true;
    } else if (word == "no_user_stats") {
      f.no_user_stats = true;
    } else if (word == "no_friends") {
      f.no_friends = true;
    } else if (word == "fail_answers") {
      f.fail_answers = true;
    } else if (word.compare(0, 6, "delay=") == 0 && word.size() > 6 &&
               word.find_first_not_of("0123456789", 6) == std::string::npos && word.size() < 12) {
      // The test above lets through only digits and at most 11 characters in all, so "delay=99999"
      // is the largest value and atoi cannot overflow.
      f.answer_delay = std::atoi(word.c_str() + 6);
    } else if (!word.empty()) {
      VLOG("VELTRANE_STANDIN: unknown word " << word << " skipped");
    }
  }
  return f;
}

bool Service::Start() {
  // The faults are replaced as a whole, so a variable that is set but empty switches all of them
  // off.
  if (const char* env = std::getenv("VELTRANE_STANDIN")) faults = ParseFaults(env);
  // Leaves before the store is loaded, with running still false.
  if (faults.fail_start) return false;
  store.Load(GetVFS()->Translate("$$userdata/standin_store.txt"));
  running = true;
  return true;
}

void Service::Stop() {
  if (!bindings.empty()) VLOG(bindings.size() << " call results still registered, dropped");
  bindings.clear();
  pending_.clear();
  downloads_.clear();
  running = false;
  // Cleared because the save below happens in any case.
  store_unsaved = false;
  store.Save();
}

void Service::SaveChanges() {
  if (!store_unsaved) return;
  store_unsaved = false;
  store.Save();
}

SteamAPICall_t Service::Queue(Service::Reply record, int callback_id) {
  // Numbers start at 1, which leaves 0 to mean that no call was made.
  const SteamAPICall_t call = next_call_++;
  // The delay is fixed here; a later SetFaults does not change answers already queued.
  pending_.push_back({call, callback_id, std::move(record), faults.answer_delay});
  return call;
}

SteamLeaderboardEntries_t Service::KeepEntries(std::vector<LeaderboardEntry_t> entries) {
  const SteamLeaderboardEntries_t handle = next_entries_++;
  downloads_[handle] = std::move(entries);
  return handle;
}

// The pointer is good until the set is erased, at the end of its answer's delivery or at Stop.
const std::vector<LeaderboardEntry_t>* Service::Entries(SteamLeaderboardEntries_t handle) const {
  auto it = downloads_.find(handle);
  return it == downloads_.end() ? nullptr : &it->second;
}

void Service::Pump() {
  SaveChanges();
  // Due answers are moved out first, because a handler that makes a new call adds to pending_ and
  // would invalidate an iterator over it.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // With delay=2, the first two pumps count down and the third delivers.
    if (it->wait > 0) {
      --it->wait;
      ++it;
      continue;
    }
    due.push_back(std::move(*it));
    it = pending_.erase(it);
  }
  // Handlers may send new calls (answered at a later pump), cancel others or stop the service.
  for (Pending& answer : due) {
    // Stop cannot empty this local list, so the rest of it is dropped here once a handler has
    // stopped the service.
    if (!running) return;
    void* record = std::visit(
        [](auto& r) -> void* {
          if constexpr (std::is_same_v<std::decay_t<decltype(r)>, std::monostate>)
            return nullptr;
          else
            return &r;
        },
        answer.record);
    // Looked up only now, so that a call cancelled by an earlier handler in this pump gets no
    // answer. The record is passed as void*, so the callback id must match its type.
    auto it = bindings.find(answer.call);
    if (it != bindings.end() && it->second->CallbackId() == answer.callback_id) {
      CCallbackBase* binding = it->second;
      // Removed before the handler runs, since the handler may itself change bindings and
      // invalidate the iterator.
      bindings.erase(it);
      binding->Run(record, record == nullptr, answer.call);
    }
    // The set is freed even when no binding took the answer.
    if (auto* downloaded = std::get_if<LeaderboardScoresDownloaded_t>(&answer.record))
      downloads_.erase(downloaded->entries);
  }
}

bool Service::Running(const char* function) const {
  if (!running) VLOG(function << " called while the service is not running");
  return running;
}

void Service::Record(const char* function, std::vector<std::string> arguments) {
  calls.push_back({function, std::move(arguments)});
}

void SetFaults(const Faults& faults) {
  TheService().faults = faults;
}

const std::vector<RecordedCall>& RecordedCalls() {
  // A reference to the live list, which grows with further calls and is emptied by
  // ClearRecordedCalls.
  return TheService().calls;
}

void ClearRecordedCalls() {
  TheService().calls.clear();
}

}  // namespace standin
