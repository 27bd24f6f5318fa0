#include "counter_sim/counter_dialogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "units/decimal_text.h"

namespace tolvane::counter_sim {

namespace {

constexpr CounterModel kModels[] = {
    {"53230A", "Keysight Technologies,53230A,MY59000123,04.08-1819.000-1.19-4.15-127-159-35",
     Dialect::Keysight, 2, 0.1},
    {"CNT-91", "PENDULUM INSTRUMENTS AB,CNT-91,608123,V1.30 26 May 2014", Dialect::Pendulum, 2,
     0.01},
};

// The error queue of the instruments holds a few dozen entries; what comes
// beyond is lost, as there.
constexpr std::size_t kErrorQueueLength = 30;
constexpr double kShortestGate = 1e-5;
constexpr double kLongestGate = 1000;
constexpr const char* kNoReading = "+9.91000000000000E+37";

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

std::optional<double> Number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  return ReadDecimal(text);
}

std::regex Question(const char* pattern) {
  return std::regex(pattern, std::regex::icase | std::regex::ECMAScript | std::regex::optimize);
}

}  // namespace

std::span<const CounterModel> CounterModels() { return kModels; }

const CounterModel* FindCounterModel(std::string_view name) {
  for (const CounterModel& model : kModels) {
    if (SameIgnoringCase(model.Name, name)) return &model;
  }
  return nullptr;
}

// The dialogue: a question pattern (SCPI headers in their short and long
// forms, case ignored, an optional leading colon already taken off) and the
// member that answers it.
const std::vector<CounterDialogue::Row>& CounterDialogue::Table() {
  using D = CounterDialogue;
  static const std::vector<Row> table = {
      {Question(R"(\*IDN\?)"), &D::Identify, {}},
      {Question(R"(\*CLS)"), &D::ClearStatus, {}},
      {Question(R"(\*RST)"), &D::Reset, {}},
      {Question(R"(\*OPC\?)"), &D::OperationComplete, {}},
      {Question(R"(SYST(?:EM)?:ERR(?:OR)?(?::NEXT?)?\?)"), &D::NextError, {}},
      {Question(R"(CONF(?:IGURE)?:FREQ(?:UENCY)?\s+\(@(\d+)\))"), &D::ConfigureFrequency, {}},
      {Question(R"((?:SENS(?:E)?:)?FREQ(?:UENCY)?:GATE:SOUR(?:CE)?\s+TIME?)"), &D::Accept,
       Dialect::Keysight},
      {Question(R"((?:SENS(?:E)?:)?FREQ(?:UENCY)?:GATE:TIME?\s+(\S+))"), &D::SetGate,
       Dialect::Keysight},
      {Question(R"(TRIG(?:GER)?:SOUR(?:CE)?\s+IMM(?:EDIATE)?)"), &D::Accept, Dialect::Keysight},
      {Question(R"((?:SENS(?:E)?:)?ACQ(?:UISITION)?:APER(?:TURE)?\s+(\S+))"), &D::SetGate,
       Dialect::Pendulum},
      {Question(R"(INIT(?:IATE)?(?::IMM(?:EDIATE)?)?)"), &D::Initiate, {}},
      {Question(R"(FETC(?:H)?\?)"), &D::Fetch, {}},
      {Question(R"(READ\?)"), &D::Read, {}},
  };
  return table;
}

CounterDialogue::CounterDialogue(const CounterModel& model, OscillatorSignal& signal)
    : model_(model), signal_(signal), gateSeconds_(model.DefaultGateSeconds) {}

std::optional<Answer> CounterDialogue::Handle(std::string_view line, std::uint64_t nowMs) {
  line = Trim(line);
  if (line.starts_with(':')) line.remove_prefix(1);
  if (line.empty()) return std::nullopt;
  for (const Row& row : Table()) {
    if (row.Only && *row.Only != model_.Speaks) continue;
    Match match;
    if (std::regex_match(line.begin(), line.end(), match, row.Question)) {
      return (this->*row.Answer)(match, nowMs);
    }
  }
  Error(-113, "Undefined header");
  return std::nullopt;
}

void CounterDialogue::Error(int code, std::string_view text) {
  if (errors_.size() >= kErrorQueueLength) return;
  errors_.push_back(std::to_string(code) + ",\"" + std::string(text) + "\"");
}

std::optional<Answer> CounterDialogue::Now(std::string line, std::uint64_t now) const {
  return Answer{std::move(line), now};
}

std::optional<Answer> CounterDialogue::Identify(const Match&, std::uint64_t now) {
  return Now(std::string(model_.Identity), now);
}

std::optional<Answer> CounterDialogue::ClearStatus(const Match&, std::uint64_t) {
  errors_.clear();
  return std::nullopt;
}

std::optional<Answer> CounterDialogue::Reset(const Match&, std::uint64_t) {
  channel_ = 1;
  gateSeconds_ = model_.DefaultGateSeconds;
  measured_ = false;
  return std::nullopt;
}

std::optional<Answer> CounterDialogue::OperationComplete(const Match&, std::uint64_t now) {
  return Now("1", now);
}

std::optional<Answer> CounterDialogue::NextError(const Match&, std::uint64_t now) {
  if (errors_.empty()) {
    return Now(model_.Speaks == Dialect::Keysight ? "+0,\"No error\"" : "0,\"No error\"", now);
  }
  std::string error = std::move(errors_.front());
  errors_.pop_front();
  return Now(std::move(error), now);
}

std::optional<Answer> CounterDialogue::ConfigureFrequency(const Match& match, std::uint64_t) {
  const std::optional<double> channel = Number(std::string_view(match[1].first, match[1].second));
  if (!channel || *channel < 1 || *channel > model_.LastChannel) {
    Error(-222, "Data out of range");
    return std::nullopt;
  }
  // Configuring sets the measurement's other settings to their defaults.
  channel_ = static_cast<std::uint8_t>(*channel);
  gateSeconds_ = model_.DefaultGateSeconds;
  measured_ = false;
  return std::nullopt;
}

std::optional<Answer> CounterDialogue::Accept(const Match&, std::uint64_t) { return std::nullopt; }

std::optional<Answer> CounterDialogue::SetGate(const Match& match, std::uint64_t) {
  const std::optional<double> gate = Number(std::string_view(match[1].first, match[1].second));
  if (!gate) {
    Error(-104, "Data type error");
  } else if (*gate < kShortestGate || *gate > kLongestGate) {
    Error(-222, "Data out of range");
  } else {
    gateSeconds_ = *gate;
  }
  return std::nullopt;
}

std::optional<Answer> CounterDialogue::Initiate(const Match&, std::uint64_t now) {
  const std::uint64_t gateMs = static_cast<std::uint64_t>(std::ceil(gateSeconds_ * 1000));
  reading_ = signal_.Measure(channel_, static_cast<double>(now) / 1000, gateSeconds_);
  endMs_ = now + gateMs;
  measured_ = true;
  return std::nullopt;
}

std::optional<Answer> CounterDialogue::Fetch(const Match&, std::uint64_t now) {
  if (!measured_) {
    Error(-230, "Data corrupt or stale");
    return Now(kNoReading, now);
  }
  char text[40];
  std::snprintf(text, sizeof text, "%+.14E", reading_);
  return Answer{text, std::max(now, endMs_)};
}

std::optional<Answer> CounterDialogue::Read(const Match& match, std::uint64_t now) {
  Initiate(match, now);
  return Fetch(match, now);
}

}  // namespace tolvane::counter_sim
