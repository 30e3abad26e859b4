#pragma once

#include <QCoroTask>

#include <memory>

// Counts the operations of an object that are under way, so that its owner can release it once none of
// them is left to resume into it. A token marks one operation for its lifetime; tokens may outlive the
// counter.
class WorkInFlight {
public:
    class Token {
    public:
        Token(const Token &) = delete;
        Token &operator=(const Token &) = delete;
        Token(Token &&other) noexcept = default;
        ~Token();

    private:
        friend class WorkInFlight;
        struct State;
        explicit Token(std::shared_ptr<State> state);
        std::shared_ptr<State> m_state;
    };

    WorkInFlight();
    ~WorkInFlight();

    Token begin();
    int count() const;
    // Completes when no operation is under way: at once when none is, else on a later turn of the event
    // loop after the last one ended.
    QCoro::Task<void> drained();

private:
    std::shared_ptr<Token::State> m_state;
};
