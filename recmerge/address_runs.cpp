/*
 * Turns the runs of bytes read from the inputs into a sorted list of spans, then edits that list
 * without moving a byte. Pieces are gathered in reading order, winning_spans sorts them and
 * settles overlaps, and the other functions crop, cut, shift or extend the result. These rely on
 * spans in rising address order with no address held twice. To keep that so, lowest_unmovable must
 * come before move_by, and lowest_held before insert_check_value.
 */
#include "recmerge/address_runs.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace recmerge {

// Bytes that pass the top of the address space are split there: 4 bytes at 0xFFFFFFFE give a piece
// of 2 at 0xFFFFFFFE and one of 2 at 0. No piece reaches past 2^32, so later code needs no
// wrap-around.
void piece_index::add(std::uint32_t address, std::uint64_t n)
{
    std::uint64_t from = address;
    while (n > 0) {
        const std::uint64_t k = std::min(n, address_space - from);
        // A record that goes on from the one before it in the same input
        // grows its piece, as the bytes go on where it left them.
        piece *last = pieces_.empty() ? nullptr : &pieces_.back();
        if (last && last->address + last->size == from && last->at + last->size == bytes_)
            last->size += k;
        else
            pieces_.push_back({from, k, bytes_, pieces_.size()});
        bytes_ += k;
        n -= k;
        from = 0;
    }
}

namespace {

// The lowest address in [from, to) where a and b differ; none.
std::optional<std::uint64_t> first_difference(const piece &a, const piece &b, std::uint64_t from, std::uint64_t to,
                                              const read_aside &read)
{
    constexpr std::size_t block = 64 * 1024;
    std::array<unsigned char, block> x;
    std::array<unsigned char, block> y;
    for (std::uint64_t at = from; at < to;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(block, to - at));
        read(a.at + (at - a.address), x.data(), n);
        read(b.at + (at - b.address), y.data(), n);
        // The byte by byte search runs only in a block already known to differ, so equal overlaps
        // cost one memcmp a block.
        if (std::memcmp(x.data(), y.data(), n) != 0)
            for (std::size_t i = 0; i < n; ++i)
                if (x[i] != y[i])
                    return at + i;
        at += n;
    }
    return std::nullopt;
}

void append_span(std::vector<span> &spans, const span &s)
{
    // Both the addresses and the offsets put aside must go on, since a span has one offset for all
    // its bytes. The check value is kept out because UINT64_MAX plus its size would wrap to a
    // small number that could match a real offset.
    if (!spans.empty() && spans.back().end() == s.address && spans.back().at != check_value_bytes &&
        spans.back().at + spans.back().size == s.at) {
        spans.back().size += s.size;
        return;
    }
    spans.push_back(s);
}

}  // namespace

std::vector<span> winning_spans(std::vector<piece> &pieces, bool check, const read_aside &read,
                                std::optional<std::uint64_t> &conflict)
{
    std::sort(pieces.begin(), pieces.end(), [](const piece &a, const piece &b) {
        return a.address != b.address ? a.address < b.address : a.order < b.order;
    });
    std::vector<span> spans;
    // The pieces that hold the address reached: one but where inputs
    // overlap.
    std::vector<piece> active;
    std::size_t next_piece = 0;
    std::uint64_t at = 0;
    while (next_piece < pieces.size() || !active.empty()) {
        if (active.empty())
            at = pieces[next_piece].address;
        while (next_piece < pieces.size() && pieces[next_piece].address == at)
            active.push_back(pieces[next_piece++]);
        // The stretch from at to until ends where a piece starts or ends, so one winner holds for
        // all of it. With order 0 at 0x100 to 0x11F and order 1 at 0x110 to 0x12F, the stretches
        // start at 0x100, 0x110 and 0x120, won by 0, 1 and 1.
        std::uint64_t until = next_piece < pieces.size() ? pieces[next_piece].address : address_space;
        const piece *winner = &active.front();
        for (const piece &p : active) {
            until = std::min(until, p.address + p.size);
            if (p.order > winner->order)
                winner = &p;
        }
        if (check && active.size() > 1) {
            // Addresses are met in rising order: the first difference is
            // the lowest.
            std::optional<std::uint64_t> lowest;
            // Comparing with the winner is enough: where two other pieces differ from each other,
            // at least one of them differs from the winner too.
            for (const piece &p : active)
                if (&p != winner)
                    if (const auto d = first_difference(p, *winner, at, until, read))
                        lowest = std::min(lowest.value_or(UINT64_MAX), *d);
            if (lowest) {
                conflict = lowest;
                return spans;
            }
        }
        append_span(spans, {at, until - at, winner->at + (at - winner->address)});
        at = until;
        std::erase_if(active, [&](const piece &p) { return p.address + p.size == at; });
    }
    return spans;
}

namespace {

// The part of s inside [first, end), if any.
std::optional<span> part_within(const span &s, std::uint64_t first, std::uint64_t end)
{
    const std::uint64_t from = std::max(s.address, first);
    const std::uint64_t to = std::min(s.end(), end);
    if (from >= to)
        return std::nullopt;
    // The offset moves with the start: cutting 8 bytes off the front of a span adds 8 to at.
    return span{from, to - from, s.at == check_value_bytes ? s.at : s.at + (from - s.address)};
}

}  // namespace

void keep_only(std::vector<span> &spans, const window &w)
{
    std::vector<span> kept;
    for (const span &s : spans)
        if (const auto part = part_within(s, w.first, w.end()))
            kept.push_back(*part);
    spans = std::move(kept);
}

void cut_out(std::vector<span> &spans, const window &w)
{
    std::vector<span> kept;
    // A span that covers the window leaves two parts, the lower pushed first, so the order holds.
    for (const span &s : spans) {
        if (const auto before = part_within(s, 0, w.first))
            kept.push_back(*before);
        if (const auto after = part_within(s, w.end(), address_space))
            kept.push_back(*after);
    }
    spans = std::move(kept);
}

std::optional<std::uint64_t> lowest_unmovable(const std::vector<span> &spans, std::int64_t offset)
{
    if (spans.empty())
        return std::nullopt;
    if (offset < 0)
        return spans.front().address < static_cast<std::uint64_t>(-offset) ? std::optional(spans.front().address)
                                                                            : std::nullopt;
    // The first address that no longer fits. For an offset of 0x10 it is 0xFFFFFFF0, and a span
    // that begins below it and runs past it is reported at 0xFFFFFFF0, not at its start.
    const std::uint64_t limit = address_space - static_cast<std::uint64_t>(offset);
    for (const span &s : spans)
        if (s.end() > limit)
            return std::max(s.address, limit);
    return std::nullopt;
}

void move_by(std::vector<span> &spans, std::int64_t offset)
{
    for (span &s : spans)
        s.address = static_cast<std::uint64_t>(static_cast<std::int64_t>(s.address) + offset);
}

std::optional<std::uint64_t> lowest_held(const std::vector<span> &spans, const window &w)
{
    for (const span &s : spans)
        if (const auto part = part_within(s, w.first, w.end()))
            return part->address;
    return std::nullopt;
}

void insert_check_value(std::vector<span> &spans, std::uint64_t address)
{
    const auto before = std::find_if(spans.begin(), spans.end(), [&](const span &s) { return s.address > address; });
    spans.insert(before, span{address, 4, check_value_bytes});
}

}  // namespace recmerge
