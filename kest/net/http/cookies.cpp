/*
 * Keeps the client's cookie jar as a std::list and removes dead cookies lazily, whenever a walk
 * passes over them. store filters out refused cookies and merges a new cookie into a stored one
 * through update_from. find, select and begin each call sweep while they walk, so reading the jar
 * also erases from it. header builds the Cookie request line from the per-name winners that select
 * returns. Because std::list erase leaves iterators to other elements valid, pointers returned by
 * find or select stay usable until their own cookie is erased or the jar is cleared.
 */
#include "kest/net/http/cookies.h"

#include <algorithm>
#include <string>

namespace kest::net::http {

namespace {

// Dead cookies are erased by sweep, deleted by store when an update kills them, and never
// appended.
bool is_dead(const cookie& c) {
    return c.value().empty() || c.is_expired();
}

bool has_control_byte(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
        // The cast keeps bytes above 0x7F, such as UTF-8 sequences, from reading as negative, so
        // only C0 controls and DEL count.
        const auto byte = static_cast<unsigned char>(ch);
        return byte < 0x20 || byte == 0x7F;
    });
}

// A cookie that the Cookie header or the cookie file cannot carry intact.
bool refused(const cookie& c) {
    const kest::istring name = c.name();
    const kest::istring domain = c.domain();
    // A '$' name would look like the $Version, $Path and $Domain attributes that header writes
    // beside each cookie.
    if (name.empty() || name[0] == '$' || (!domain.empty() && domain[0] == '#'))
        return true;
    return has_control_byte(name.str()) || has_control_byte(c.value()) ||
           has_control_byte(domain.str()) || has_control_byte(c.path());
}

std::size_t domain_length(const cookie& c) {
    const kest::istring domain = c.domain();
    // The leading dot is not counted, so ".example.com" and "example.com" both rank as 11.
    return !domain.empty() && domain[0] == '.' ? domain.size() - 1 : domain.size();
}

bool wanted(const cookie& c, const url& target, bool script_only) {
    // With script_only set, cookies that are not script-visible are skipped.
    return c.matches_live(target) && (!script_only || c.script_visible());
}

} // namespace

void cookies::iterator::advance() {
    // Stepping first and then sweeping puts the iterator on the next live cookie, or on end.
    ++position_;
    position_ = jar_->sweep(position_);
}

cookies::list_type::iterator cookies::sweep(list_type::iterator position) {
    // list::erase returns the element after the erased one, so the walk continues without holding
    // an invalid iterator.
    while (position != list_.end() && is_dead(*position))
        position = list_.erase(position);
    return position;
}

cookies::iterator cookies::begin() {
    return iterator(this, sweep(list_.begin()));
}

void cookies::store(const cookie& c) {
    if (refused(c))
        return;
    for (auto it = list_.begin(); it != list_.end();) {
        // Every stored cookie up to the first replacement is offered the new one, and each dead
        // cookie met on the way is erased as well.
        const bool replaced = it->update_from(c);
        if (is_dead(*it))
            it = list_.erase(it);
        else
            ++it;
        // Only the first replacement counts; the loop stops there, after erasing the stored cookie
        // if the update left it dead.
        if (replaced)
            return;
    }
    // Reached only when nothing was replaced, so a dead cookie that matches no stored one is
    // simply dropped.
    if (!is_dead(c))
        list_.push_back(c);
}

cookie* cookies::find(const url& target, const kest::istring& name, bool script_only) {
    cookie* best = nullptr;
    // Sweeping after each step means dead cookies along the whole list are erased, even ones that
    // do not match.
    for (auto it = sweep(list_.begin()); it != list_.end(); it = sweep(std::next(it))) {
        if (!wanted(*it, target, script_only) || it->name() != name)
            continue;
        // The comparison is strict, so the earlier cookie keeps its place on a full tie. For
        // example, ".a.example.com" (13) beats ".example.com" (11) whatever the paths are.
        if (best == nullptr || domain_length(*it) > domain_length(*best) ||
            (domain_length(*it) == domain_length(*best) && it->path().size() > best->path().size()))
            best = &*it;
    }
    return best;
}

std::map<kest::istring, cookie*> cookies::select(const url& target, bool script_only) {
    // A multimap keeps equal keys in insertion order, so candidates of one name arrive in list
    // order.
    std::multimap<kest::istring, cookie*> candidates;
    for (auto it = sweep(list_.begin()); it != list_.end(); it = sweep(std::next(it))) {
        if (wanted(*it, target, script_only))
            candidates.emplace(it->name(), &*it);
    }
    std::map<kest::istring, cookie*> chosen;
    for (const auto& [name, candidate] : candidates) {
        const auto [slot, inserted] = chosen.emplace(name, candidate);
        if (inserted)
            continue;
        const cookie& held = *slot->second;
        // The path test uses >= where find uses >, so here the later cookie wins a complete tie.
        if (domain_length(*candidate) > domain_length(held) ||
            (domain_length(*candidate) == domain_length(held) &&
             candidate->path().size() >= held.path().size()))
            slot->second = candidate;
    }
    return chosen;
}

kest::string cookies::header(const url& target) {
    // Entries come out in the map's key order, not in the order the cookies were stored.
    const auto chosen = select(target, false);
    if (chosen.empty())
        return kest::string();
    // An RFC 2965 style line, for example: $Version=1; sid=42; $Path=/; $Domain=".example.com".
    kest::string out("$Version=1");
    for (const auto& [name, c] : chosen) {
        const kest::string value = c->value();
        out += "; ";
        out += c->name().str();
        out += '=';
        // A value holding a space, ';' or ',' is sent in quotes, so "a b" goes out as "a b" with
        // its quotes.
        if (value.find_first_of(" ;,") != kest::string::npos) {
            out += '"';
            out += value;
            out += '"';
        } else {
            out += value;
        }
        out += "; $Path=";
        out += c->path();
        out += "; $Domain=\"";
        out += c->domain().str();
        out += '"';
        // A port set of {80, 8080} adds: $Port="80,8080".
        if (!c->ports().empty()) {
            out += "; $Port=\"";
            bool first = true;
            for (const std::uint16_t port : c->ports()) {
                if (!first)
                    out += ',';
                out += std::to_string(port);
                first = false;
            }
            out += '"';
        }
    }
    return out;
}

} // namespace kest::net::http
