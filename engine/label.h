// A text label: holds its text; drawing it is the renderer's business.
#pragma once

#include <string>

#include "engine/node.h"

namespace engine {

class Label : public Node {
public:
    Label() { setAnchorPoint({0.5f, 0.5f}); }
    static Ref<Label> create(const std::string& text = {}) {
        auto l = make<Label>();
        l->setString(text);
        return l;
    }
    virtual void setString(const std::string& text) { text_ = text; }
    const std::string& getString() const { return text_; }

private:
    std::string text_;
};

}  // namespace engine
