import QtQuick 2.0

// An on/off switch: a knob that slides over a groove, with an optional label
// on either side. Images and labels come from the switch object published as
// "wrapper"; the on/off state lives here only.
Item {
    id: root

    property bool checked: false
    signal toggled(bool on)

    width: left.width + groove.width + right.width
    height: Math.max(groove.height, 21)

    function init() {
        checked = false
    }

    function toggle() {
        checked = !checked
        toggled(checked)
    }

    Text {
        id: left
        objectName: "leftLabel"
        text: wrapper.leftLabel
        width: text.length > 0 ? implicitWidth + 4 : 0
        anchors.verticalCenter: parent.verticalCenter
    }

    Image {
        id: groove
        objectName: "groove"
        x: left.width
        anchors.verticalCenter: parent.verticalCenter
        source: wrapper.background

        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            radius: height / 2
            color: "#4f8bd6"
            opacity: root.checked ? 0.85 : 0.0
        }

        Image {
            id: knob
            objectName: "knob"
            source: wrapper.foreground
            anchors.verticalCenter: parent.verticalCenter
            x: root.checked ? groove.width - width - 1 : 1
        }
    }

    Text {
        id: right
        objectName: "rightLabel"
        text: wrapper.rightLabel
        x: groove.x + groove.width
        width: text.length > 0 ? implicitWidth + 4 : 0
        horizontalAlignment: Text.AlignRight
        anchors.verticalCenter: parent.verticalCenter
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.toggle()
    }
}
