/*
 * Cuts received bytes into lines and puts lines together into POP3 or SMTP answers, with a size
 * bound at each stage. MailLineBuffer yields the lines; an answer object takes them one by one
 * through add until it returns something other than More.
 */
#include "client/mail/MailReply.h"

MailLineBuffer::Next MailLineBuffer::next(QByteArray *line)
{
    // The search resumes where the last one ended, so a long line arriving in small pieces is not
    // scanned from its start each time.
    const qsizetype lf = buffer_.indexOf('\n', scanned_);
    if (lf < 0) {
        scanned_ = buffer_.size();
        // A CR at the end may still be followed by its LF.
        const qsizetype length = buffer_.endsWith('\r') ? buffer_.size() - 1 : buffer_.size();
        return length > MailLineLimit ? Next::TooLong : Next::NeedMore;
    }
    // For "ab\r\n" the LF is at 3 and the length is 2; four bytes then leave the buffer.
    const qsizetype length = lf > 0 && buffer_.at(lf - 1) == '\r' ? lf - 1 : lf;
    if (length > MailLineLimit)
        return Next::TooLong;
    *line = buffer_.left(length);
    buffer_.remove(0, lf + 1);
    scanned_ = 0;
    return Next::Line;
}

void MailLineBuffer::clear()
{
    buffer_.clear();
    scanned_ = 0;
}

Pop3MultiLine::State Pop3MultiLine::add(const QByteArray &line)
{
    if (line == ".")
        return State::Done;
    const QByteArrayView text = line.startsWith('.') ? QByteArrayView(line).sliced(1) : QByteArrayView(line);
    // The 2 stands for the CR LF added below: with a limit of 10, a first line of 8 bytes fits and
    // one of 9 does not.
    if (qint64(text_.size()) + text.size() + 2 > limit_)
        return State::TooLarge;
    text_ += text;
    text_ += "\r\n";
    return State::More;
}

SmtpReplyLine ParseSmtpReplyLine(const QByteArray &line)
{
    SmtpReplyLine parsed;
    if (line.size() < 3)
        return parsed;
    for (int i = 0; i < 3; ++i) {
        const char c = line.at(i);
        if (c < '0' || c > '9')
            return parsed;
        parsed.code = parsed.code * 10 + (c - '0');
    }
    parsed.valid = true;
    // A bare "250" ends the reply just as "250 OK" does; "250-" announces another line.
    parsed.last = line.size() == 3 || line.at(3) != '-';
    return parsed;
}

SmtpReply::State SmtpReply::add(const QByteArray &line)
{
    const SmtpReplyLine parsed = ParseSmtpReplyLine(line);
    if (!parsed.valid) {
        code_ = 0;
        text_ = line.left(SmtpReplyLimit);
        return State::Bad;
    }
    if (text_.size() + 1 + line.size() > SmtpReplyLimit)
        return State::TooLong;
    if (!text_.isEmpty())
        text_ += ' ';
    text_ += line;
    if (!parsed.last)
        return State::More;
    // Set only from the last line, so code() stays 0 while the reply is incomplete.
    code_ = parsed.code;
    return State::Done;
}
