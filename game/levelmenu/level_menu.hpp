#pragma once
// The level menu: every level as a numbered button on horizontally arranged pages. Levels up to
// one past the highest level won are unlocked; the others show a lock. Page changes are slides
// of the page strip; drags move the pages with the finger and releases settle on a page. On a
// canvas that fits the screen, the pages are laid out anew whenever the window changes size.

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace game {

class LevelMenu : public engine::Component {
  public:
    engine::ObjectRef mainContainer;
    std::vector<engine::ObjectRef> groups;
    engine::ObjectRef levelButton;
    int page = 0;
    int pages = 0;
    int TOTALLEVELS = 105;
    int perpage = 15;
    std::vector<engine::ObjectRef> gContainer;
    bool canmove = true;
    bool isMoving = false;

    void start() override;

    void GoRight();
    void GoLeft();
    void move(float dis);
    void swipePage(float force);
    void continueLevel();
    void loadGameScene();
    void loadMainScene();
    void backToSplash();
    void debugtext(const std::string& str);

    void initView();
    void initPageLevel(int auxPage);
    void returnPage();
    void dotclicked();
    void clickLevel(engine::GameObject* button);

  private:
    float pageWidth() const;  // the width of the child "Background"
    void layoutPages();
    void slideTo(int p);
    void goForward();
    void goBack();
    engine::Routine swiped();
};

}  // namespace game
