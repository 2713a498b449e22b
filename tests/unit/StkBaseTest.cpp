/*
 * Exercises the base layer of the stk code: a host that holds the sample rate, flags and client
 * list, its error type, the frame buffer, the filter base and two one-pole filters. The host is
 * the shared state, since clients and filters get a pointer to it on construction, rate changes
 * travel from it to registered clients, and the one-poles take their rate from it. Small
 * subclasses stand in for the abstract bases, so base behaviour can be observed directly. Tests
 * make their own host, so no setting or registration carries over from one to another.
 */
#include "dsp/stk/DSPClient.h"
#include "dsp/stk/DSPHost.h"
#include "dsp/stk/Filter.h"
#include "dsp/stk/FrameBuffer.h"
#include "dsp/stk/OnePole.h"
#include "dsp/stk/StkError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
using Notice = std::pair<double, double>; // new rate, old rate

// Several of these write to one shared log, which makes the order of calls across clients visible,
// not just the calls to one of them. The log is not owned and must outlive the calls.
struct RecordingClient : stk::DSPClient
{
    RecordingClient (stk::DSPHost* h, std::vector<std::pair<int, Notice>>* log, int id)
        : DSPClient (h), journal (log), number (id) {}

    void onSampleRateChange (double newRate, double oldRate) override
    {
        // The new rate is stored first, matching the order in Notice; swapping the two would still
        // compile, as both are doubles.
        journal->push_back ({ number, { newRate, oldRate } });
    }

    std::vector<std::pair<int, Notice>>* journal;
    int number;
};

// Overrides nothing and can still be instantiated, though its base is abstract. That works only if
// the base's pure function is the destructor, which a derived class supplies implicitly. Adding
// another pure function to DSPClient would break this type.
struct PlainClient : stk::DSPClient
{
    using DSPClient::DSPClient;
};

// Supplies the one override needed to create a Filter. It hands the frames back untouched, so the
// state seen in a test comes from the base class alone.
struct TestFilter : stk::Filter
{
    using Filter::Filter;

    stk::FrameBuffer& processFrames (stk::FrameBuffer& frames, unsigned int) override { return frames; }
};

constexpr double pi = 3.14159265358979323846;
} // namespace

// Checked while compiling: a change to one of these properties stops the build before a test runs.
static_assert (std::is_abstract_v<stk::DSPClient>, "the client base cannot be instantiated");
static_assert (std::is_abstract_v<stk::Filter>, "processFrames is pure");
// The low-pass works in double and the high-pass in float. The tolerances in the OnePole tests
// depend on this split.
static_assert (std::is_same_v<decltype (stk::OnePoleLP::coefficient), double>);
static_assert (std::is_same_v<decltype (stk::OnePoleHP::coefficient), float>);
static_assert (std::is_same_v<decltype (stk::OnePoleHP::state), float>);

//==================================================================================================
TEST (DSPHost, StartsWithTheDefaultSettings)
{
    stk::DSPHost host;
    EXPECT_EQ (host.sampleRate, 44100.0);
    EXPECT_EQ (host.rateDivisor, 1);
    EXPECT_TRUE (host.showWarnings);
    EXPECT_TRUE (host.printErrors);
    EXPECT_TRUE (host.clients.empty());
}

TEST (DSPHost, RateChangeNotifiesRegisteredClientsInOrderWithNewAndOldRate)
{
    stk::DSPHost host;
    std::vector<std::pair<int, Notice>> log;
    // All three clients know the host, but only two are added below, so an entry for number 3
    // would mean that construction alone registers a client.
    RecordingClient a (&host, &log, 1), b (&host, &log, 2), unregistered (&host, &log, 3);

    // Added in the reverse of construction order, so the expected log can only come from the order
    // of registration.
    host.addClient (&b);
    host.addClient (&a);

    host.setSampleRate (48000.0);
    host.setSampleRate (96000.0);

    EXPECT_EQ (host.sampleRate, 96000.0);
    // The second round must carry 48000 as the old rate, not the default 44100: the host has to
    // hand out its previous rate before losing it.
    const std::vector<std::pair<int, Notice>> expected {
        { 2, { 48000.0, 44100.0 } }, { 1, { 48000.0, 44100.0 } },
        { 2, { 96000.0, 48000.0 } }, { 1, { 96000.0, 48000.0 } },
    };
    EXPECT_EQ (log, expected);
}

TEST (DSPHost, IgnoredRatesChangeNothingAndNotifyNobody)
{
    // 44100 is in the list because it equals the current rate, so there is no change to report.
    // NaN needs its own case: every ordered comparison with it is false, so a test such as rate <=
    // 0 would let it through.
    const double ignored[] = { 0.0, -1.0, -48000.0, 44100.0, std::numeric_limits<double>::quiet_NaN() };

    for (const auto rate : ignored)
    {
        SCOPED_TRACE (rate);
        // A new host for each value, so the starting rate is 44100 each time and an accepted rate
        // cannot hide the next result.
        stk::DSPHost host;
        std::vector<std::pair<int, Notice>> log;
        RecordingClient client (&host, &log, 1);
        host.addClient (&client);

        host.setSampleRate (rate);

        EXPECT_EQ (host.sampleRate, 44100.0);
        EXPECT_TRUE (log.empty());
    }
}

TEST (DSPHost, AddingTwiceKeepsOneEntryAndRemovingKeepsTheOrder)
{
    stk::DSPHost host;
    // Declared after the host and so destroyed before it, which keeps the host pointer inside them
    // valid for their whole life.
    PlainClient a (&host), b (&host), c (&host), stranger (&host);

    host.addClient (&a);
    host.addClient (&b);
    host.addClient (&a);
    host.addClient (&c);
    // The repeated add of a neither appends, which would give a, b, a, c, nor moves it to the
    // back, which would give b, a, c.
    EXPECT_EQ (host.clients, (std::vector<stk::DSPClient*> { &a, &b, &c }));

    host.removeClient (&stranger);
    EXPECT_EQ (host.clients, (std::vector<stk::DSPClient*> { &a, &b, &c }));

    host.removeClient (&b);
    EXPECT_EQ (host.clients, (std::vector<stk::DSPClient*> { &a, &c }));

    host.removeClient (&a);
    // Removing a client that has already gone is a no-op, just as for the stranger above.
    host.removeClient (&a);
    EXPECT_EQ (host.clients, (std::vector<stk::DSPClient*> { &c }));
}

TEST (DSPHost, ResetRateDivisorGoesBackToOne)
{
    stk::DSPHost host;
    host.rateDivisor = 4;
    host.resetRateDivisor();
    EXPECT_EQ (host.rateDivisor, 1);
    // A second reset starts from 1 and must leave it there.
    host.resetRateDivisor();
    EXPECT_EQ (host.rateDivisor, 1);
}

TEST (DSPHost, ClientKeepsItsHost)
{
    stk::DSPHost host;
    PlainClient client (&host);
    EXPECT_EQ (client.getHost(), &host);
    client.onSampleRateChange (48000.0, 44100.0); // the default does nothing
    // Holding a host pointer and being in the host's list are separate: only addClient does the
    // latter.
    EXPECT_TRUE (host.clients.empty());
}

//==================================================================================================
struct HandleErrorCase
{
    // One row: the error type and both flags going in, then whether text reaches stderr and
    // whether an StkError is thrown. The two outcomes are independent, as type 5 with printErrors
    // off throws without printing.
    int type;
    bool showWarnings;
    bool printErrors;
    bool expectPrinted;
    bool expectThrown;
};

TEST (DSPHost, HandleErrorPrintsAndThrowsByType)
{
    // The rows show which flag governs which type: showWarnings decides for 0 and 1, printErrors
    // for 3 and above, and 2 does nothing. Throwing depends on the type alone, so switching both
    // flags off still throws for 14.
    const HandleErrorCase cases[] = {
        { 0, true, true, true, false },   // status
        { 0, false, true, false, false },
        { 1, true, true, true, false },   // warning
        { 1, false, true, false, false },
        { 1, true, false, true, false },  // printErrors does not silence warnings
        { 2, true, true, false, false },  // debug: ignored
        { 3, true, true, true, true },
        { 5, true, true, true, true },    // bad function argument
        { 5, false, true, true, true },   // showWarnings does not silence errors
        { 5, true, false, false, true },
        { 14, false, false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type " + std::to_string (c.type) + " showWarnings " + std::to_string (c.showWarnings)
                      + " printErrors " + std::to_string (c.printErrors));
        stk::DSPHost host;
        host.showWarnings = c.showWarnings;
        host.printErrors = c.printErrors;

        const std::string message = "DelayL::setDelay: argument is out of range!";
        bool thrown = false;
        // Capturing starts just before the call and ends after the try block. Because the error is
        // caught in between, the text is collected on the throwing path too.
        testing::internal::CaptureStderr();

        try
        {
            host.handleError (message, c.type);
        }
        catch (stk::StkError& error)
        {
            thrown = true;
            // The thrown object must carry the type it was given, shown here for 3, 5 and 14, not
            // one common error number.
            EXPECT_EQ (error.getType(), c.type);
            EXPECT_EQ (error.getMessage(), message);
        }

        const auto printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ (thrown, c.expectThrown);
        // Printed text has one newline before the message and two after it; when nothing is due,
        // the output must be completely empty.
        EXPECT_EQ (printed, c.expectPrinted ? "\n" + message + "\n\n" : std::string());
    }
}

TEST (DSPHost, HandleErrorTakesCharacterPointers)
{
    stk::DSPHost host;
    testing::internal::CaptureStderr();
    host.handleError ("Iir: bad coefficients", 1);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "\nIir: bad coefficients\n\n");

    // Reading the captured text ended the first capture, so the throwing call needs a new one.
    testing::internal::CaptureStderr();
    // The message must be printed before the throw, since nothing in handleError after the throw
    // would run.
    EXPECT_THROW (host.handleError ("Iir: bad coefficients", stk::StkError::FUNCTION_ARGUMENT), stk::StkError);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "\nIir: bad coefficients\n\n");
}

//==================================================================================================
TEST (StkError, KeepsMessageAndTypeAndPrintsThem)
{
    stk::StkError error ("SineWave::setFrequency: negative!", 5);
    EXPECT_EQ (error.getType(), 5);
    EXPECT_EQ (error.getMessage(), "SineWave::setFrequency: negative!");
    EXPECT_STREQ (error.getMessageText(), "SineWave::setFrequency: negative!");

    // The getters return references into the object, so callers can edit an error in place;
    // returning by value would make this line fail to compile.
    error.getType() = 1; // by reference
    error.getMessage() += " (changed)";
    EXPECT_EQ (error.getType(), 1);
    EXPECT_STREQ (error.getMessageText(), "SineWave::setFrequency: negative! (changed)");

    // Copied after the edits, so the copies must show the changed type and text rather than the
    // constructor's arguments.
    const stk::StkError copy (error);
    stk::StkError copied = copy;
    EXPECT_EQ (copied.getType(), 1);
    EXPECT_EQ (copied.getMessage(), error.getMessage());

    testing::internal::CaptureStderr();
    copied.printMessage();
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "\nSineWave::setFrequency: negative! (changed)\n\n");
}

// The table in HandleErrorPrintsAndThrowsByType uses bare numbers, so renumbering the enumeration
// would silently change what its rows mean.
TEST (StkError, TypeNumbersArePartOfTheInterface)
{
    EXPECT_EQ (stk::StkError::STATUS, 0);
    EXPECT_EQ (stk::StkError::WARNING, 1);
    EXPECT_EQ (stk::StkError::DEBUG_PRINT, 2);
    EXPECT_EQ (stk::StkError::FUNCTION_ARGUMENT, 5);
}

//==================================================================================================
TEST (FrameBuffer, ResizeSetsShapeAndFills)
{
    stk::FrameBuffer frames;
    EXPECT_EQ (frames.size(), 0u);
    EXPECT_TRUE (frames.empty());

    // The second argument is the fill value, not a channel count: the result is 8 frames of one
    // channel, each 1.5.
    frames.resize (8, 1.5);
    EXPECT_EQ (frames.frames(), 8u);
    EXPECT_EQ (frames.channels(), 1u);
    EXPECT_EQ (frames.size(), 8u);
    EXPECT_EQ (frames.capacity(), 8u);

    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ (frames[i], 1.5);

    const stk::FrameBuffer single (1, 0.25);
    EXPECT_EQ (single.size(), 1u);
    EXPECT_EQ (single[0], 0.25);
}

TEST (FrameBuffer, ResizeToSmallerKeepsStorageAndFillsOnlyTheNewSize)
{
    stk::FrameBuffer frames (8, 1.0);
    // Kept to compare addresses later: an equal pointer shows that the resize did not reallocate.
    const double* storage = frames.getData();

    frames.resize (3, 2.0);
    EXPECT_EQ (frames.getData(), storage);
    EXPECT_EQ (frames.capacity(), 8u);
    EXPECT_EQ (frames.size(), 3u);
    EXPECT_EQ (frames.frames(), 3u);

    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ (frames.getData()[i], 2.0);

    // Read through the raw pointer, because these positions lie past size() but still within the
    // capacity of 8. Their old 1.0 shows that the fill stopped at the new size.
    for (std::size_t i = 3; i < 8; ++i)
        EXPECT_EQ (frames.getData()[i], 1.0) << "value " << i << " lies beyond the new size";

    frames.resize (8, 3.0); // within the capacity: still no reallocation
    EXPECT_EQ (frames.getData(), storage);

    // More than the capacity of 8, so the storage grows to exactly 20 values and the saved pointer
    // is no longer used.
    frames.resize (20, 4.0);
    EXPECT_EQ (frames.capacity(), 20u);
    EXPECT_EQ (frames.size(), 20u);

    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ (frames[i], 4.0);
}

TEST (FrameBuffer, CopiesAreIndependent)
{
    stk::FrameBuffer a (4, 1.0);
    stk::FrameBuffer b (a);
    b[0] = 9.0;
    EXPECT_EQ (a[0], 1.0);

    // Starts empty, so the assignment has to bring the size as well as the values, and into
    // storage of its own.
    stk::FrameBuffer c;
    c = a;
    c[1] = 7.0;
    EXPECT_EQ (a[1], 1.0);
    EXPECT_EQ (c.size(), 4u);
}

//==================================================================================================
TEST (StkFilter, StartsWithItsDefaultsAndResetClearsTheState)
{
    stk::DSPHost host;
    TestFilter filter (&host);

    EXPECT_EQ (filter.getHost(), &host);
    EXPECT_EQ (filter.gain, 1.0);
    EXPECT_TRUE (filter.numerator.empty());
    EXPECT_TRUE (filter.denominator.empty());
    // One frame exists from construction, so lastOutput[0] can be read before any processing.
    EXPECT_EQ (filter.lastOutput.size(), 1u);
    EXPECT_EQ (filter.lastOutput[0], 0.0);
    EXPECT_TRUE (filter.inputs.empty());
    EXPECT_TRUE (filter.outputs.empty());

    // Filled with values other than zero, so that the zeros found after reset can only come from
    // reset.
    filter.inputs.resize (5, 0.5);
    filter.outputs.resize (3, -0.5);
    filter.lastOutput[0] = 0.75;
    filter.numerator = { 1.0, 2.0 };

    filter.reset();

    // Reset zeroes the histories without shrinking them; their lengths belong to the filter's
    // setup, as the coefficients do.
    EXPECT_EQ (filter.inputs.size(), 5u);
    EXPECT_EQ (filter.outputs.size(), 3u);

    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ (filter.inputs[i], 0.0);

    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ (filter.outputs[i], 0.0);

    EXPECT_EQ (filter.lastOutput[0], 0.0);
    EXPECT_EQ (filter.numerator, (std::vector<double> { 1.0, 2.0 })); // coefficients are not state
}

//==================================================================================================
TEST (OnePole, StartWithUnityCoefficientAndZeroState)
{
    stk::DSPHost host;
    stk::OnePoleLP lp (&host);
    stk::OnePoleHP hp (&host);
    // With coefficient 1 the step gives state = 0 * x + 1 * state, so until a cutoff is set the
    // low-pass stays at 0 and the high-pass passes its input through.
    EXPECT_EQ (lp.coefficient, 1.0);
    EXPECT_EQ (lp.state, 0.0);
    EXPECT_EQ (hp.coefficient, 1.0f);
    EXPECT_EQ (hp.state, 0.0f);
    EXPECT_EQ (lp.getHost(), &host);
}

TEST (OnePole, CoefficientFollowsTheHostRateAndDivisor)
{
    struct Case { double rate; int divisor; double f; };
    const Case cases[] = { { 44100.0, 1, 1000.0 }, { 48000.0, 1, 50.0 }, { 96000.0, 2, 5000.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        stk::DSPHost host;
        // Rate and divisor are in place before the filters exist and before setCutoff, so this
        // does not cover a later change of rate.
        host.setSampleRate (c.rate);
        host.rateDivisor = c.divisor;
        stk::OnePoleLP lp (&host);
        stk::OnePoleHP hp (&host);

        lp.setCutoff (c.f);
        hp.setCutoff (c.f);

        // The effective rate is the host rate over the divisor: 96000 / 2 = 48000, so 5000 Hz
        // gives exp(-0.6545), about 0.5197.
        const double expected = std::exp (-2.0 * pi * c.f / (c.rate / c.divisor));
        EXPECT_NEAR (lp.coefficient, expected, 1e-15);
        EXPECT_FLOAT_EQ (hp.coefficient, (float) expected);
    }
}

TEST (OnePole, LowPassAndHighPassSteps)
{
    stk::DSPHost host;
    stk::OnePoleLP lp (&host);
    stk::OnePoleHP hp (&host);
    // Set directly, bypassing setCutoff, because powers of two keep the expected values exact.
    lp.coefficient = 0.5;
    hp.coefficient = 0.5f;

    // state = (1 - c) x + c state
    EXPECT_DOUBLE_EQ (lp.process (1.0), 0.5);
    // 0.5 * 1 + 0.5 * 0.5 = 0.75; the zero that follows leaves 0.5 * 0.75 = 0.375.
    EXPECT_DOUBLE_EQ (lp.process (1.0), 0.75);
    EXPECT_DOUBLE_EQ (lp.process (0.0), 0.375);
    EXPECT_DOUBLE_EQ (lp.state, 0.375);

    // output = x - state
    EXPECT_FLOAT_EQ (hp.process (1.0f), 0.5f);
    // The state is updated before it is subtracted: it goes to 0.5 and then 0.75, so the outputs
    // are 1 - 0.5 and 1 - 0.75.
    EXPECT_FLOAT_EQ (hp.process (1.0f), 0.25f);
    EXPECT_FLOAT_EQ (hp.state, 0.75f);

    // A constant settles at the input through the low-pass and at 0 through the high-pass.
    stk::OnePoleLP slow (&host);
    stk::OnePoleHP block (&host);
    // At 100 Hz the coefficient is about 0.986, so 44100 steps shrink the remaining distance far
    // below rounding. The float high-pass gets the wider tolerance because its rounding errors are
    // larger.
    slow.setCutoff (100.0);
    block.setCutoff (100.0);
    double y = 0.0;
    float z = 0.0f;

    for (int i = 0; i < 44100; ++i)
    {
        y = slow.process (0.8);
        z = block.process (0.8f);
    }

    EXPECT_NEAR (y, 0.8, 1e-9);
    EXPECT_NEAR (z, 0.0f, 1e-5f);
}
