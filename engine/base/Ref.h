// Ref: the intrusive reference count that every shared engine object carries.
// Objects start with a count of zero; RefPtr<T> takes and drops references. The last drop deletes.
#pragma once

#include <cassert>
#include <cstdint>

namespace engine {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() const { ++referenceCount_; }
    void release() const {
        assert(referenceCount_ > 0);
        if (--referenceCount_ == 0) delete this;
    }
    uint32_t referenceCount() const { return referenceCount_; }

private:
    mutable uint32_t referenceCount_ = 0;
};

}  // namespace engine
