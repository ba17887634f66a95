#pragma once

#include "platform/store/PreferenceStore.h"

namespace epoch {

// Preference store that only lives in memory, for tests.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    MemoryPreferenceStore() = default;

protected:
    bool Persist(const Values&) override { return true; }
};

}  // namespace epoch
