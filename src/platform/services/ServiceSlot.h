// The slot that holds a service's implementation: the one a backend or a test installed,
// else the service's default (headless or the system's own), made on first use.
#pragma once

namespace platform {

template <class Service, class Default>
class ServiceSlot {
 public:
  static Service& Current() {
    static Default fallback;
    Service* installed = Installed();
    return installed != nullptr ? *installed : fallback;
  }
  // Null puts the default back.
  static void Install(Service* service) { Installed() = service; }

 private:
  static Service*& Installed() {
    static Service* installed = nullptr;
    return installed;
  }
};

}  // namespace platform
