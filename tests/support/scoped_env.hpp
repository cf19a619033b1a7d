#pragma once

#include <optional>
#include <string>

namespace vexel::test {

/// The value of an environment variable as this process sees it (nothing when unset).
std::optional<std::string> get_env(const std::string& name);

/// Sets (or unsets, with nothing) an environment variable of this process,
/// where vexel's own code and the children it starts see it.
void set_env(const std::string& name, const std::optional<std::string>& value);

/// Sets (or unsets, with nothing) an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name)), m_old(get_env(m_name)) {
    set_env(m_name, value);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() { set_env(m_name, m_old); }

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

}  // namespace vexel::test
