#pragma once

#include <string>
#include <string_view>

#include "platform/ui/UiColor.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiRect.h"

namespace epoch {

// Whether a picture is drawn whole or filled part-way (a progress bar).
enum class ImageType { Simple, Filled };
enum class ImageFillMethod { Horizontal, Vertical };
// The side the fill grows from: Start is the left (horizontal) or the bottom
// (vertical), End the right or the top.
enum class ImageFillOrigin { Start, End };

// A picture on an interface rectangle, named by its picture asset, tinted by a
// colour, optionally filled part-way.
class Image : public UiElement {
public:
    EPOCH_COMPONENT(Image)

    Image() = default;
    explicit Image(std::string pictureName) : picture(std::move(pictureName)) {}

    const std::string& Picture() const { return picture; }
    // Assigned in place: a picture changed in play (a slider's new age) reuses the room.
    void SetPicture(std::string_view name) { picture.assign(name); }
    const UiColor& Color() const { return color; }
    void SetColor(const UiColor& value) { color = value; }

    ImageType Type() const { return type; }
    void SetType(ImageType value) { type = value; }
    ImageFillMethod FillMethod() const { return fillMethod; }
    void SetFillMethod(ImageFillMethod value) { fillMethod = value; }
    ImageFillOrigin FillOrigin() const { return fillOrigin; }
    void SetFillOrigin(ImageFillOrigin value) { fillOrigin = value; }
    // Stored clamped to 0..1 (not-a-number reads as 0).
    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float amount);

    // The part of the element's local rectangle that shows: all of it for a
    // simple picture, the filled part for a filled one. Empty without a rectangle.
    UiRect VisibleRect() const;

private:
    std::string picture;
    UiColor color;
    ImageType type = ImageType::Simple;
    ImageFillMethod fillMethod = ImageFillMethod::Horizontal;
    ImageFillOrigin fillOrigin = ImageFillOrigin::Start;
    float fillAmount = 1;
};

}  // namespace epoch
