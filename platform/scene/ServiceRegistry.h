#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace epoch {

// The engine's services by type (input, physics, cameras, audio...): each engine
// owns at most one of each. Lookup is an index into a vector, cheap enough for
// every frame; the index of a type is fixed the first time the type is named.
class ServiceRegistry {
public:
    ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;
    ~ServiceRegistry() {
        // Later services may use earlier ones while they shut down: destroy in reverse.
        while (!order.empty()) {
            services[order.back()].Reset(nullptr, nullptr);
            order.pop_back();
        }
    }

    // Installs (or replaces) the service of type T and returns it.
    template <class T>
    T& Add(std::unique_ptr<T> service) {
        std::size_t index = TypeIndex<T>();
        if (services.size() <= index) services.resize(index + 1);
        T& ref = *service;
        if (!services[index].pointer) order.push_back(index);
        services[index].Reset(service.release(), [](void* p) { delete static_cast<T*>(p); });
        return ref;
    }
    // The service of type T, or nullptr when none was installed.
    template <class T>
    T* Get() const {
        std::size_t index = TypeIndex<T>();
        return index < services.size() ? static_cast<T*>(services[index].pointer) : nullptr;
    }

private:
    static std::size_t NextIndex() {
        static std::size_t next = 0;
        return next++;
    }
    template <class T>
    static std::size_t TypeIndex() {
        static const std::size_t index = NextIndex();
        return index;
    }

    // An owned service of a type known only to Add.
    struct Holder {
        void* pointer = nullptr;
        void (*destroy)(void*) = nullptr;
        Holder() = default;
        Holder(Holder&& other) noexcept : pointer(other.pointer), destroy(other.destroy) {
            other.pointer = nullptr;
        }
        Holder& operator=(Holder&&) = delete;
        Holder(const Holder&) = delete;
        ~Holder() { Reset(nullptr, nullptr); }
        void Reset(void* p, void (*d)(void*)) {
            if (pointer && destroy) destroy(pointer);
            pointer = p;
            destroy = d;
        }
    };
    std::vector<Holder> services;
    std::vector<std::size_t> order;
};

}  // namespace epoch
