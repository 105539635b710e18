/*
 * Sets up the name and frame size that every view carries.
 */
#include "engine/core/View.h"

#include <utility>

namespace eng {

View::View(std::string name, Size frameSize) : m_name(std::move(name)), m_frameSize(frameSize) {}

View::~View() = default;

}  // namespace eng
