#pragma once
// A value shared between the screen thread and workers (the client's item table, the shop file):
// readers take a snapshot and keep it as long as they need; writers either publish a whole new value
// or edit a copy that replaces the current one in one step. Nobody ever sees a half-built or half-edited
// value, and a worker's pass keeps reading the value it started with whatever is published meanwhile.

#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace orvane {

template <class Value> class SnapshotStore {
public:
    SnapshotStore() : m_value(std::make_shared<const Value>()) {}

    std::shared_ptr<const Value> snapshot() const {
        std::lock_guard lock(m_snapshotMutex);
        return m_value;
    }

    void replace(std::shared_ptr<const Value> value) {
        std::lock_guard writer(m_writeMutex);
        publish(std::move(value));
    }

    // Publishes what `make` builds from the current value (a std::shared_ptr<const Value>), with no
    // other writer in between.
    template <class Make> void replaceFrom(Make&& make) {
        std::lock_guard writer(m_writeMutex);
        publish(std::forward<Make>(make)(*snapshot()));
    }

    // Runs `change` on a copy of the current value and publishes the copy; answers what `change` answers.
    // Writers are serialised, so no edit is lost. Each call copies the value once, so a long run of
    // changes belongs in one call. Do not call edit or replace from inside `change`; snapshot is fine.
    template <class Change> std::invoke_result_t<Change, Value&> edit(Change&& change) {
        std::lock_guard writer(m_writeMutex);
        auto copy = std::make_shared<Value>(*snapshot());
        if constexpr (std::is_void_v<std::invoke_result_t<Change, Value&>>) {
            std::forward<Change>(change)(*copy);
            publish(std::move(copy));
        } else {
            auto result = std::forward<Change>(change)(*copy);
            publish(std::move(copy));
            return result;
        }
    }

private:
    void publish(std::shared_ptr<const Value> value) {
        std::lock_guard lock(m_snapshotMutex);
        m_value = std::move(value);
    }
    std::mutex m_writeMutex;            // held by a writer for the whole of its change
    mutable std::mutex m_snapshotMutex; // held only to copy or swap the pointer
    std::shared_ptr<const Value> m_value;
};

} // namespace orvane
