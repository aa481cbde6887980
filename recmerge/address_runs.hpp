// Where the merged bytes lie: the pieces the inputs gave, each a run of
// consecutive addresses as it was read and where its bytes were put aside,
// and the spans of the result they make once sorted, overlaps settled,
// windows cut and the offset added.  Memory grows with the number of runs,
// never with the bytes.
#ifndef RECMERGE_ADDRESS_RUNS_HPP
#define RECMERGE_ADDRESS_RUNS_HPP

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace recmerge {

// 2^32: every address lies below it.
inline constexpr std::uint64_t address_space = std::uint64_t{1} << 32;

// Bytes read in, in reading order: address, size, and the offset of the
// first byte among all the bytes put aside.
struct piece {
    std::uint64_t address;
    std::uint64_t size;
    std::uint64_t at;
    std::uint64_t order;  // later pieces win where --overlap=last
};

// A run of result bytes whose values stand at offset at of the bytes put
// aside, or are the check value (at == check_value_bytes).
struct span {
    std::uint64_t address;
    std::uint64_t size;
    std::uint64_t at;
    std::uint64_t end() const { return address + size; }
};
inline constexpr std::uint64_t check_value_bytes = UINT64_MAX;

// The pieces in reading order.  add() takes the next n bytes put aside,
// which stand at address on; a byte past 0xFFFFFFFF stands at that address
// minus 2^32.
class piece_index {
public:
    void add(std::uint32_t address, std::uint64_t n);
    std::vector<piece> &pieces() { return pieces_; }
    std::uint64_t bytes() const { return bytes_; }

private:
    std::vector<piece> pieces_;
    std::uint64_t bytes_ = 0;
};

// Reads n bytes put aside at offset at into out.
using read_aside = std::function<void(std::uint64_t at, unsigned char *out, std::size_t n)>;

// The result's spans in rising address order, each address once, its byte
// that of the latest piece that holds it.  Where checked, the lowest
// address that two pieces give different bytes is stored in conflict, and
// the spans are then incomplete.  Sorts pieces.
std::vector<span> winning_spans(std::vector<piece> &pieces, bool check, const read_aside &read,
                                std::optional<std::uint64_t> &conflict);

// A window of addresses, [first, first + size).
struct window {
    std::uint64_t first;
    std::uint64_t size;
    std::uint64_t end() const { return first + size; }
};

// Only the bytes inside w.
void keep_only(std::vector<span> &spans, const window &w);
// Every byte but those inside w.
void cut_out(std::vector<span> &spans, const window &w);

// The lowest address whose byte would leave the address space when moved
// by offset; none when all fit.
std::optional<std::uint64_t> lowest_unmovable(const std::vector<span> &spans, std::int64_t offset);
void move_by(std::vector<span> &spans, std::int64_t offset);

// The lowest address in [first, first + size) that a span holds; none.
std::optional<std::uint64_t> lowest_held(const std::vector<span> &spans, const window &w);
// The check value's 4 bytes at address, among the spans in order.
void insert_check_value(std::vector<span> &spans, std::uint64_t address);

}  // namespace recmerge

#endif
