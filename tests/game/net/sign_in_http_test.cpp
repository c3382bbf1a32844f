/*
 * Checks the text handling behind a browser sign-in, from picking a header or form field out of
 * raw bytes to writing the full reply. The small helpers are tested first with literal strings.
 * The later tests pass whole requests to answer_sign_in_request together with a
 * sign_in_expectation, which holds the awaited state and the page to send the browser to. Its
 * reply carries a status, extra headers, a body and a token, and a filled token is what marks a
 * successful sign-in. No socket is involved, so requests and replies are compared as plain text.
 */
#include "game/net/sign_in_http.h"

#include "tests/support/cuts.h"

#include <gtest/gtest.h>

namespace {

using namespace vessarine::net;

TEST(sign_in_http, header_values_are_found_by_name_in_any_case)
{
    // Covers the spacing and letter-case variants in one head: mixed case in a name, several
    // spaces or a tab after the colon, a space before the CR LF, and a last line with no line end.
    const std::string head = "POST /signed-in HTTP/1.1\r\nHost: 127.0.0.1\r\ncontent-LENGTH:   12 \r\n"
                             "Origin:\thttps://a.example\r\nX-Last: end";
    struct row {
        const char* name;
        const char* value;
    };
    // A header that is not there gives an empty value. The name holding a CR LF would match if the
    // whole head were searched as one text, so names have to be compared within a single line.
    const row rows[] = {
        {"Content-Length", "12 "},         // leading spaces go, trailing ones stay
        {"origin", "\thttps://a.example"}, // only spaces are dropped
        {"X-Last", "end"},                 // the last line needs no CR LF
        {"POST /signed-in HTTP/1.1\r\nHost", ""},
        {"POST", ""}, // the request line is never a header
        {"Referer", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(header_value(head, r.name), r.value) << r.name;
}

TEST(sign_in_http, form_fields_are_decoded_and_matched_exactly)
{
    struct row {
        const char* body;
        const char* name;
        const char* value;
    };
    // Plus signs must turn into spaces before the escapes are decoded, or in the same pass:
    // "a%2Bb+c" gives "a+b c", while the other order would give "a b c". An escape without two hex
    // digits stays as written, so "%zz%4g%41" becomes "%zz%4gA". Names are compared undecoded and
    // by case, the first match wins, and a part without "=" is skipped. The value starts after the
    // first "=", so later ones belong to it.
    const row rows[] = {
        {"token=a%2Bb+c&state=s", "token", "a+b c"},
        {"state=s&token=ends%4", "token", "ends%4"},
        {"token=%", "token", "%"},
        {"token=%zz%4g%41", "token", "%zz%4gA"},
        {"Token=upper&token=lower", "token", "lower"},
        {"token=first&token=second", "token", "first"},
        {"junk&token&token=yes", "token", "yes"},
        {"tok%65n=encoded-name", "token", ""},
        {"token==x=y", "token", "=x=y"},
        {"", "token", ""},
        {"token=", "token", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(form_field(r.body, r.name), r.value) << r.body;
    // Kept out of the table because its const char* values would end at the zero byte. The
    // explicit length of 2 makes the comparison cover both the zero and the "x" after it.
    EXPECT_EQ(form_field("token=%00x", "token"), std::string("\0x", 2));
}

TEST(sign_in_http, answers_are_written_byte_for_byte)
{
    // Extra headers bring their own CR LF and go in after the fixed ones. The blank line that ends
    // the head is added whether or not there are extras, and Content-Length is the size of the
    // body, 0 or 2 here.
    EXPECT_EQ(http_response_text(204, "A: b\r\n", ""),
              "HTTP/1.1 204 No Content\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 0\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\nA: b\r\n\r\n");
    EXPECT_EQ(http_response_text(200, "", "hi"),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 2\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\nhi");
    const std::pair<int, const char*> phrases[] = {{303, "HTTP/1.1 303 See Other\r\n"},
                                                   {400, "HTTP/1.1 400 Bad Request\r\n"},
                                                   {404, "HTTP/1.1 404 Not Found\r\n"},
                                                   {500, "HTTP/1.1 500 Not Found\r\n"}};
    for (const auto& [status, line] : phrases)
        EXPECT_TRUE(http_response_text(status, "", "").starts_with(line));
    // The first 63 characters run exactly to the end of the title element. Only this start and the
    // end of the page are pinned, so what lies between, up to the body, can change without
    // touching the test.
    EXPECT_EQ(sign_in_page("T", "P").substr(0, 63), "<!doctype html><html><head><meta charset=utf-8><title>T</title>");
    EXPECT_TRUE(sign_in_page("T", "P").ends_with("<body><div><h1>T</h1><p>P</p></div></body></html>"));
}

TEST(sign_in_http, content_lengths_count_only_when_plain_decimal)
{
    // A count that is empty, signed or followed by other characters is 0, the same as a real zero.
    // Digits that overflow give SIZE_MAX instead of wrapping round to a small number, so a limit
    // check on the result still sees a huge length.
    EXPECT_EQ(content_length("42"), 42u);
    EXPECT_EQ(content_length(""), 0u);
    EXPECT_EQ(content_length("4x"), 0u);
    EXPECT_EQ(content_length("-1"), 0u);
    EXPECT_EQ(content_length("99999999999999999999999999"), SIZE_MAX);
}

// Builds a complete form post whose Content-Length matches the body. The origin goes in unescaped
// and the body must already be form-encoded.
std::string post(const std::string& origin, const std::string& body, const std::string& path = "/signed-in")
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: " + origin +
        "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
}

TEST(sign_in_http, requests_are_answered_by_method_path_and_state_from_any_origin)
{
    const std::string site = "https://play.example.com";
    const std::string state(40, 'S');
    // The two expectations differ only in the page. With one, both outcomes of a post to the right
    // path are 303 redirects, told apart by "?other=1"; without one, the reply is a page of its
    // own, with 200 or 400.
    const sign_in_expectation with_page{state, site + "/game/signed-in"};
    const sign_in_expectation without_page{state, ""};
    const std::string good = "token=tok.en.x&state=" + state;
    const std::string nothing_here = sign_in_page("Nothing here", "This is Vessarine, waiting for you to sign in.");
    const std::string not_this_one =
        sign_in_page("Not this one", "This sign-in was for another game window. Press Sign in in the game again.");

    struct row {
        const char* what;
        std::string request;
        // Points at one of the two expectations above, which have to outlive the table.
        const sign_in_expectation* expected;
        int status;
        std::string headers;
        std::string body;
        // Empty unless the request signs in, whatever the status: 303 is used for both success and
        // refusal.
        std::string token;
    };
    // The method and path are settled before the form is looked at: OPTIONS gets its answer on any
    // path, and a POST has to match "/signed-in" exactly, so "?x=1" ends in 404 even with a good
    // body. In the line-break row the lone LF does not end the header line, so the value found is
    // "a\nSet-Cookie: b"; echoing it would add a header to the reply, hence the "*". The post
    // without an origin has no Content-Length either and still signs in, so the form is taken from
    // what follows the blank line.
    const row rows[] = {
        {"preflight from the site", "OPTIONS /signed-in HTTP/1.1\r\nOrigin: " + site + "\r\n\r\n", &with_page, 204,
         "Access-Control-Allow-Origin: " + site +
             "\r\nAccess-Control-Allow-Methods: POST\r\nAccess-Control-Allow-Private-Network: true\r\n",
         "", ""},
        // The state is the secret: the grant goes to whatever page asks.
        {"preflight from another address", "OPTIONS / HTTP/1.1\r\nOrigin: http://localhost:5000\r\n\r\n", &with_page,
         204,
         "Access-Control-Allow-Origin: http://localhost:5000\r\nAccess-Control-Allow-Methods: POST\r\n"
         "Access-Control-Allow-Private-Network: true\r\n",
         "", ""},
        {"preflight without an origin", "OPTIONS / HTTP/1.1\r\n\r\n", &with_page, 204,
         "Access-Control-Allow-Origin: *\r\nAccess-Control-Allow-Methods: POST\r\n"
         "Access-Control-Allow-Private-Network: true\r\n",
         "", ""},
        {"preflight whose origin holds a line break", "OPTIONS / HTTP/1.1\r\nOrigin: a\nSet-Cookie: b\r\n\r\n",
         &with_page, 204,
         "Access-Control-Allow-Origin: *\r\nAccess-Control-Allow-Methods: POST\r\n"
         "Access-Control-Allow-Private-Network: true\r\n",
         "", ""},
        {"the right post", post(site, good), &with_page, 303, "Location: " + site + "/game/signed-in\r\n", "",
         "tok.en.x"},
        {"the right post, no page", post(site, good), &without_page, 200, "",
         sign_in_page("You're signed in", "You can close this tab and go back to Vessarine."), "tok.en.x"},
        {"another state", post(site, "token=t&state=" + std::string(40, 'T')), &with_page, 303,
         "Location: " + site + "/game/signed-in?other=1\r\n", "", ""},
        {"a shorter state", post(site, "token=t&state=SSS"), &without_page, 400, "", not_this_one, ""},
        {"no token", post(site, "state=" + state), &with_page, 303, "Location: " + site + "/game/signed-in?other=1\r\n",
         "", ""},
        {"the right post from another address", post("http://localhost:5000", good), &with_page, 303,
         "Location: " + site + "/game/signed-in\r\n", "", "tok.en.x"},
        {"the right post without an origin", "POST /signed-in HTTP/1.1\r\n\r\n" + good, &without_page, 200, "",
         sign_in_page("You're signed in", "You can close this tab and go back to Vessarine."), "tok.en.x"},
        {"a query after the path", post(site, good, "/signed-in?x=1"), &with_page, 404, "", nothing_here, ""},
        {"another path", post(site, good, "/signed-out"), &with_page, 404, "", nothing_here, ""},
        {"a get", "GET /signed-in HTTP/1.1\r\n\r\n", &with_page, 404, "", nothing_here, ""},
        {"a short head", "POST", &with_page, 404, "", nothing_here, ""},
        {"nothing at all", "", &with_page, 404, "", nothing_here, ""},
    };
    for (const auto& r : rows) {
        const auto reply = answer_sign_in_request(r.request, *r.expected);
        EXPECT_EQ(reply.status, r.status) << r.what;
        EXPECT_EQ(reply.extra_headers, r.headers) << r.what;
        EXPECT_EQ(reply.body, r.body) << r.what;
        EXPECT_EQ(reply.token, r.token) << r.what;
    }
}

TEST(sign_in_http, a_signed_in_page_that_could_split_a_header_is_never_sent)
{
    const std::string site = "https://play.example.com";
    // The page's CR LF would end the Location line and start a Set-Cookie header. Such a page is
    // treated as if none were given: the right state still yields the token with 200, and a wrong
    // one gets 400, neither with a redirect.
    const sign_in_expectation bad{std::string(40, 'S'), site + "/x\r\nSet-Cookie: a=b"};
    const auto right = answer_sign_in_request(post(site, "token=t&state=" + bad.state), bad);
    EXPECT_EQ(right.status, 200);
    EXPECT_EQ(right.extra_headers, "");
    EXPECT_EQ(right.token, "t");
    const auto wrong = answer_sign_in_request(post(site, "token=t&state=x"), bad);
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.extra_headers, "");
}

TEST(sign_in_http, every_cut_of_a_request_is_answered_without_a_token)
{
    const std::string site = "https://play.example.com";
    const sign_in_expectation expected{std::string(40, 'S'), site + "/game/signed-in"};
    // The header counts the whole body, so a cut request claims more bytes than it holds. The
    // token ends in the unfinished escape "%2" and the last field is a bare "%", which puts the
    // decoder at the edge of the text in both places.
    const auto request = post(site, "token=abc%2&state=" + expected.state + "&x=%");
    zorl::test::for_each_cut(std::string_view(request), [&](std::string_view cut) {
        // A cut 4 bytes short of the whole ends right after the last "S" and may sign in. One byte
        // less leaves 39 of the 40 characters, and a state that is only a prefix must not match.
        const auto reply = answer_sign_in_request(cut, expected);
        // Only the whole state, which ends the body but for "&x=%", may sign in.
        if (cut.size() < request.size() - 4) {
            EXPECT_EQ(reply.token, "") << cut.size();
        }
    });
}

TEST(sign_in_http, texts_compare_equal_only_when_the_same)
{
    EXPECT_TRUE(same_text("abc", "abc"));
    EXPECT_TRUE(same_text("", ""));
    EXPECT_FALSE(same_text("abc", "abd"));
    // A prefix is not equal, so the lengths have to count as well as the shared characters.
    EXPECT_FALSE(same_text("abc", "ab"));
}

} // namespace
