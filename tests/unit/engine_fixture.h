// A running scene under virtual time, torn down after every test.
#pragma once

#include <gtest/gtest.h>

#include "engine/director.h"

// Gives each test a fresh scene running on the shared director, whose time moves only when
// frames() or the test steps it. The director is reset before and after, so no state passes
// between tests.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene.get());
    }
    void TearDown() override {
        // The fixture lets go of its reference before the reset.
        scene.reset();
        engine::Director::instance().reset();
    }
    engine::Director& director() { return engine::Director::instance(); }
    // Runs n frames of 1/60 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director().step(1.0 / 60);
    }
    engine::Ref<engine::Node> addNode(engine::Node* parent = nullptr) {
        auto n = engine::Node::create();
        (parent ? parent : scene.get())->addChild(n.get());
        return n;
    }
    engine::Ref<engine::Scene> scene;
};
