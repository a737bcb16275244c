#pragma once
// The name an author most likely meant: a misspelt label, scene, variable
// or command is shown with the closest name that exists ("did you mean
// ...?"). Distances count Unicode characters, as every count of characters
// does, and letters are compared without their case (a name written with
// another case is the closest there is).
#include <cstddef>
#include <string>
#include <string_view>

namespace taleon {

// The number of characters to insert, delete or replace (an exchange of two
// neighbours counts once) to turn `a` into `b`, letters compared without
// their case.
size_t EditDistance(std::string_view a, std::string_view b);

// Offered the names that exist one by one, keeps the one closest to the
// name sought, when it is close enough to be a slip: at most a third of the
// longer name's characters apart (at least one). Of equally close names
// the first offered is kept; the name itself is never a suggestion.
class CloseName {
public:
    explicit CloseName(std::string_view sought) : sought_(sought) {}
    void Offer(std::string_view name);
    // The closest name, or "" for none.
    const std::string& best() const { return best_; }
    // "; did you mean \"best\"?", or "" for none: the end of a message.
    std::string Suggestion() const;

private:
    std::string sought_;
    std::string best_;
    size_t distance_ = 0;
};

}  // namespace taleon
