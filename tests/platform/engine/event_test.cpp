// The multicast event: order, joining and leaving during a raise, tickets that leave when
// they go.
#include "platform/engine/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(Event, RaisesInSubscriptionOrderAndTicketsLeaveWhenTheyGo) {
  engine::Event event;
  std::vector<int> calls;
  auto first = event.Subscribe([&] { calls.push_back(1); });
  std::optional<engine::Event::Ticket> second = event.Subscribe([&] { calls.push_back(2); });
  auto third = event.Subscribe([&] { calls.push_back(3); });
  event.Raise();
  second.reset();
  event.Raise();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 1, 3}));
  EXPECT_EQ(event.size(), 2u);

  // A moved ticket still holds the subscription; the moved-from one leaves nothing.
  engine::Event::Ticket moved = std::move(first);
  first.Leave();
  EXPECT_EQ(event.size(), 2u);
  moved.Leave();
  EXPECT_EQ(event.size(), 1u);
}

// A handler that leaves its own subscription while it runs keeps running on its own share
// of the callable: what it captured is still there for the rest of the call.
TEST(Event, AHandlerThatLeavesItselfFinishesSafely) {
  engine::Event event;
  engine::Event::Ticket self;
  std::string seen;
  auto text = std::make_shared<std::string>("still here");
  self = event.Subscribe([&self, &seen, text] {
    self.Leave();
    seen = *text;  // reads the capture after the subscription is gone
  });
  text.reset();
  event.Raise();
  EXPECT_EQ(seen, "still here");
  EXPECT_TRUE(event.empty());
}

TEST(Event, HandlersJoiningOrLeavingDuringARaise) {
  engine::Event event;
  std::vector<std::string> calls;
  engine::Event::Ticket late, victim;
  auto joiner = event.Subscribe([&] {
    calls.push_back("joiner");
    if (!late.active()) late = event.Subscribe([&] { calls.push_back("late"); });
    victim.Leave();
  });
  victim = event.Subscribe([&] { calls.push_back("victim"); });
  event.Raise();  // the victim left before its turn; the late one waits for the next raise
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"joiner", "joiner", "late"}));
}

TEST(Event, ATicketOutlivingItsEventLeavesQuietly) {
  engine::Event::Ticket ticket;
  {
    engine::Event event;
    ticket = event.Subscribe([] {});
    EXPECT_TRUE(ticket.active());
  }
  EXPECT_FALSE(ticket.active());
  ticket.Leave();
}

}  // namespace
