/*
 * Gives the property editor tests QObject classes with properties of several types, writable and
 * read-only, some declared directly and some inherited. The setters store the value and raise the
 * counter held in the common base, whereas the getters leave it alone.
 */
#pragma once

#include <QObject>
#include <QString>

// Objects whose properties the editors work on; every setter counts its
// calls, so a test sees whether an editor wrote at all.
class Written : public QObject
{
    Q_OBJECT
public:
    // One counter serves the whole inheritance chain: setCount() and then setTitle() on a Sample
    // give 2. It is not reset here.
    int writes = 0;
};

// Declares two properties straight on QObject.
class Pair : public Written
{
    Q_OBJECT
    Q_PROPERTY(int first READ first WRITE setFirst)
    Q_PROPERTY(QString second READ second WRITE setSecond)
public:
    int first() const { return m_first; }
    // Counts even when the value stays the same: setFirst(0) on a new Pair gives 1, so a needless
    // write is noticed.
    void setFirst(int v) { ++writes; m_first = v; }
    QString second() const { return m_second; }
    void setSecond(const QString &v) { ++writes; m_second = v; }

private:
    int m_first = 0;
    QString m_second;
};

class Base : public Written
{
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount)
    Q_PROPERTY(double ratio READ ratio WRITE setRatio)
public:
    int count() const { return m_count; }
    void setCount(int v) { ++writes; m_count = v; }
    double ratio() const { return m_ratio; }
    void setRatio(double v) { ++writes; m_ratio = v; }

private:
    int m_count = 0;
    double m_ratio = 0.0;
};

// Its meta-object lists the inherited count and ratio before the properties declared here.
class Sample : public Base
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(bool flag READ flag WRITE setFlag)
    Q_PROPERTY(float scale READ scale WRITE setScale)
    Q_PROPERTY(int fixed READ fixed)
    Q_PROPERTY(QString label READ label)
    Q_PROPERTY(Level level READ level WRITE setLevel)
    Q_PROPERTY(Level fixedLevel READ fixedLevel)
    Q_PROPERTY(Shape shape READ shape WRITE setShape)
    Q_ENUMS(Level)
public:
    // Values 1, 2, 4: item indexes and values differ.
    enum Level { Low = 1, Mid = 2, High = 4 };
    // A type of its own in the meta-type system.
    enum Shape { Round, Square };
    Q_ENUM(Shape)

    QString title() const { return m_title; }
    void setTitle(const QString &v) { ++writes; m_title = v; }
    bool flag() const { return m_flag; }
    void setFlag(bool v) { ++writes; m_flag = v; }
    float scale() const { return m_scale; }
    void setScale(float v) { ++writes; m_scale = v; }
    int fixed() const { return 42; }
    QString label() const { return "fixed text"; }
    Level level() const { return m_level; }
    void setLevel(Level v) { ++writes; m_level = v; }
    // Mid has value 2 but item index 1; taking the value for an index would select High.
    Level fixedLevel() const { return Mid; }
    Shape shape() const { return m_shape; }
    void setShape(Shape v) { ++writes; m_shape = v; }

private:
    QString m_title;
    bool m_flag = false;
    float m_scale = 1.0f;
    // Starts at Low because 0 is not a value of Level.
    Level m_level = Low;
    Shape m_shape = Round;
};
