// The content stages the page fetches after the first (index.html): told to
// engine::ContentStages at the launch, and their progress and arrivals taken each frame.
#pragma once

namespace engine {

// Every file of every stage the page will fetch is expected (on its way) from now on.
void expectStagesOfPage();
// Takes the page's progress and the stages that arrived since the last call (their files are
// in the file system now); true once every stage has arrived.
bool takeStageArrivals();

}  // namespace engine
