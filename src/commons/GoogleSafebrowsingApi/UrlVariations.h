// Lookup expressions of a canonical URL, and two small list parsers beside them.
// A lookup expression is a host part ending in "/" followed by a path part without a leading "/";
// a URL has at most 5 host parts and 6 path parts, so at most 30 expressions, always in the same
// order (longest host suffix first, longest path prefix first), which every lookup relies on.
#pragma once

#include <string>
#include <vector>

// The lookup expressions of `canonicalUrl`: every host part joined with every path part, host parts
// outer. Empty when the URL has no host or a one-label host. A text that does not parse raises the
// std::runtime_error of host_from_url.
std::vector<std::string> get_url_variations(const std::string& canonicalUrl);

// Every chunk number named by a list such as "1-3,7", in the list's order, as decimal texts.
// A piece that is no range throws a std::string "Not a range <piece>\nin <list>"; a bound that is not
// a decimal number throws what string_to_unsigned_int throws.
std::vector<std::string> chunknums_to_vector(std::string list);

// The white-space-separated integers of `text`, up to the first word that is not an int.
std::vector<int> parse_gsb_multifile_scheme(const std::string& text);
