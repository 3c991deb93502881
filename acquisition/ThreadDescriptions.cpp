/*
 * Keeps, for each host thread, a table of descriptions keyed by coordinator serial, stored in a
 * thread-local slot whose cleanup deletes the table when that thread ends. find only searches a
 * table that already exists. of makes the table on first use, drops entries whose coordinator has
 * expired, then appends a fresh entry.
 */
#include "acquisition/ThreadDescriptions.h"

#include <algorithm>
#include <vector>

#include "acquisition/BufferCoordinator.h"
#include "platform/ThreadLocalSlot.h"

namespace {

struct Entry {
    std::uint64_t channel;  // the coordinator's serial, never given to another
    std::weak_ptr<BufferCoordinator> owner;
    Description description;
};
using Table = std::vector<Entry>;

// Run by the slot for the ending thread's own table, so each thread's table is freed together with
// that thread.
void destroyTable(void* table) { delete static_cast<Table*>(table); }

vaxo::templates::platform::ThreadLocalSlot& slot() {
    // Never destroyed: host threads end whenever they like, also after the library's statics.
    static auto* tables = new vaxo::templates::platform::ThreadLocalSlot(&destroyTable);
    return *tables;
}

Table* existingTable() { return static_cast<Table*>(slot().get()); }

}  // namespace

Description* ThreadDescriptions::find(const BufferCoordinator& channel) {
    Table* table = existingTable();
    if (table == nullptr) return nullptr;
    for (Entry& entry : *table) {
        if (entry.channel == channel.serial()) return &entry.description;
    }
    return nullptr;
}

Description& ThreadDescriptions::of(const std::shared_ptr<BufferCoordinator>& channel) {
    if (Description* found = find(*channel)) return *found;
    Table* table = existingTable();
    if (table == nullptr) {
        // Held by a unique_ptr until the slot has the pointer, so a throwing set frees the new
        // table instead of losing it.
        auto made = std::make_unique<Table>();
        slot().set(made.get());
        table = made.release();
    }
    table->erase(std::remove_if(table->begin(), table->end(),
                                [](const Entry& entry) { return entry.owner.expired(); }),
                 table->end());
    table->push_back(Entry{channel->serial(), channel, Description{}});
    return table->back().description;
}
