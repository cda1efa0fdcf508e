// FailedSign: the game's sign, without words, that what a tap asked for did not happen (a picture
// not kept, a picture not removed): the node shakes and stays grey a moment, and can be tapped
// again at once.
#pragma once

namespace engine {
class Node;
}

// Starts the sign on node; a second sign while one runs starts it again. Null does nothing.
void showFailedSign(engine::Node* node);
