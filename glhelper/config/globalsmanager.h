// Lazily built program-wide objects, hidden and then destroyed in registration order at shut-down.
#pragma once

#include <stdexcept>
#include <type_traits>
#include <vector>

class GlobalRecursiveError : public std::runtime_error {
 public:
  GlobalRecursiveError() : std::runtime_error("trying to access global during its construction") {}
};

class GlobalDestroyedError : public std::runtime_error {
 public:
  GlobalDestroyedError() : std::runtime_error("trying to access global during or after DestroyAll") {}
};

class IGlobalObjectHolder {
 public:
  virtual ~IGlobalObjectHolder() {}
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
};

class GlobalsManager {
 public:
  virtual ~GlobalsManager();

  // Null once the program-wide objects have been destroyed; else the one manager.
  static GlobalsManager* Instance();

  bool Register(IGlobalObjectHolder* holder);
  // Forgets a holder whose object failed to build, so shut-down never reaches it.
  void Unregister(IGlobalObjectHolder* holder);
  void DestroyAll();

  std::vector<IGlobalObjectHolder*> globals;
  bool dead = false;
};

bool RegisterGlobal(IGlobalObjectHolder* holder);
void UnregisterGlobal(IGlobalObjectHolder* holder);

// Hides and destroys every registered program-wide object; later registrations are refused.
void DestroyGlobals__();

// Holds one program-wide T, built at the first access. The holder itself is constant-initialised,
// so an accessor's function-local static needs no guard and a T constructor that reaches its own
// accessor gets GlobalRecursiveError rather than a recursive static initialisation.
template <class T>
class GlobalObjectHolder : public IGlobalObjectHolder {
 public:
  using Factory = T* (*)();

  constexpr GlobalObjectHolder() : factory_(nullptr) {}
  // Builds with the given factory instead of T's default constructor.
  constexpr explicit GlobalObjectHolder(Factory factory) : factory_(factory) {}
  // Adopts a ready object that no one registers, hides or destroys.
  explicit GlobalObjectHolder(T* ready) : object(ready), access(ready), built_(true) {}

  // Runs during static destruction at exit and deletes nothing.
  ~GlobalObjectHolder() override {}

  GlobalObjectHolder(const GlobalObjectHolder&) = delete;
  GlobalObjectHolder& operator=(const GlobalObjectHolder&) = delete;

  T* Get() {
    if (!built_ && !constructing) Build();
    if (constructing) throw GlobalRecursiveError();
    if (access) return access;
    throw GlobalDestroyedError();
  }

  void Hide() override { access = nullptr; }

  void Destroy() override {
    access = nullptr;
    T* o = object;
    object = nullptr;
    delete o;
  }

  T* object = nullptr;
  T* access = nullptr;
  bool constructing = false;

 private:
  // Registers, then builds; a refused registration leaves the holder empty for good. A T
  // constructor that throws leaves it unregistered and unbuilt, so the next access tries again.
  void Build() {
    constructing = true;
    if (RegisterGlobal(this)) {
      try {
        object = factory_ ? factory_() : NewDefault();
      } catch (...) {
        UnregisterGlobal(this);
        constructing = false;
        throw;
      }
      access = object;
    }
    constructing = false;
    built_ = true;
  }

  // Only a T without a default constructor may lack it; such a T always comes with a factory.
  static T* NewDefault() {
    if constexpr (std::is_default_constructible_v<T>)
      return new T();
    else
      return nullptr;
  }

  Factory factory_;
  bool built_ = false;
};
